#!/usr/bin/env python3
"""The real program under a window manager (openbox), whose frames and
title bars come around the windows only after they are shown, on the
screens of small laptops: the whole frame of each window lies inside the
work area at the first start, for an oversized stored notebook window and
for a graphics window stored low; the status line shows its help; full
screen and back, five times, and the end keep the stored rectangle.
Then Ctrl+Space as X delivers it (a key without text) types the hard
space, in the notebook and in the internal editor.
Each case runs on a display and a home of its own; skipped (exit 77)
without Xvfb, xdotool, xwd, xwininfo, xprop or openbox.
Usage: window_manager_sessions.py KALIX WORKDIR
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_session import (START_TIMEOUT, colours_of, painted_all_over, poll,  # noqa: E402
                          quit_with_alt_f4, run_cases)

KALIX, WORK = os.path.abspath(sys.argv[1]), sys.argv[2]
QUIET = 'started="1"\ncheckforupdates="0"\naskconfirmations="0"\nspellcheck="0"\n'
NOTEBOOK, GRAPHICS = "^KXW x64", "Graphics$"
GEOMETRY_KEYS = ("xtext", "ytext", "wtext", "htext", "xgraphics", "ygraphics", "wgraphics",
                 "hgraphics")


def started(s, *words):
    """Kalix started; its notebook window once the first prompt shows."""
    s.start(*words)
    window = s.wait_window(NOTEBOOK, START_TIMEOUT)
    s.wait_prompt(window)
    return window


def outside(s, window):
    """How a window's frame sticks out of the work area: "" when it lies
    inside, and while the window manager has framed it."""
    if not s.frame_extents(window):
        return "no frame yet"
    ax, ay, aw, ah = s.work_area()
    x, y, w, h = s.frame_geometry(window)
    if x < ax or y < ay or x + w > ax + aw or y + h > ay + ah:
        return "frame %s outside the work area %s" % ((x, y, w, h), (ax, ay, aw, ah))
    return ""


def frames_inside(s, what):
    """Both windows framed and inside the work area (the frame comes after
    the window is shown, and the program fits the window again then)."""
    windows = [s.wait_window(NOTEBOOK), s.wait_window(GRAPHICS)]
    if not poll(lambda: not any(outside(s, w) for w in windows), 30):
        s.fail("%s: %s" % (what, [outside(s, w) for w in windows]))
    return windows


def status_ink(s, window):
    """Dark pixels of the status line (the window's last rows) as the
    screen shows them: none where the line lies below the screen."""
    x, y, width, height = s.geometry(window)
    dump = subprocess.run(["xwd", "-root", "-silent"], env=s.env, capture_output=True,
                          timeout=30).stdout
    screen_width, screen_height, colour = colours_of(dump)
    rows = range(y + height - 18, min(y + height - 3, screen_height))
    return sum(1 for row in rows for column in range(x + 6, min(x + 300, screen_width))
               if sum(colour(column, row)) < 300)


def stored_geometry(s):
    prefix = "%d-%d-" % (s.work_area()[0] + s.work_area()[2], s.work_area()[1] + s.work_area()[3])
    stored = s.settings_in(s.profile)
    return {key: stored.get(prefix + key) for key in GEOMETRY_KEYS}


def windows_fit_the_screen(s):
    """First start with a fresh home, then a notebook window stored larger
    than the screen and a graphics window stored low: every frame inside
    the work area; the status line's help for `linspace` on the screen."""
    s.write(".kalix.profile", QUIET)
    window = started(s)
    frames_inside(s, "first start")
    before = status_ink(s, window)
    s.type(window, "linspace")
    if not poll(lambda: status_ink(s, window) > before + 30, 30):
        s.fail("no help on the status line (%d dark pixels, %d before)" %
               (status_ink(s, window), before))
    print("screenshot:", s.screenshot("first-start-" + s.screen))
    # The typed name changed the notebook: not saved.
    s.keys(window, "alt+F4")
    s.keys(s.wait_window("^Kalix$"), "n")
    if s.ended() is None:
        s.fail("Kalix did not end")

    prefix = "%d-%d-" % (s.work_area()[0] + s.work_area()[2], s.work_area()[1] + s.work_area()[3])
    s.write(".kalix.profile", QUIET + "".join(
        '%s%s="%d"\n' % (prefix, key, value) for key, value in
        (("xtext", 0), ("ytext", 0), ("wtext", 3000), ("htext", 2000), ("ygraphics", 700))))
    window = started(s)
    frames_inside(s, "stored oversized and low")
    s.wait_for("the window painted", lambda: painted_all_over(s.env, window))
    print("screenshot:", s.screenshot("stored-oversized-" + s.screen))
    quit_with_alt_f4(s, window)


def full_screen_round_trips(s):
    """Five times full screen (Ctrl+Shift+Q) and back: each time the
    windows come back to the same place and size; the end stores the
    rectangle the start stored."""
    s.write(".kalix.profile", QUIET)
    window = started(s)
    frames_inside(s, "first start")
    quit_with_alt_f4(s, window)
    stored = stored_geometry(s)

    window = started(s)
    notebook, graphics = frames_inside(s, "second start")
    normal = [s.frame_geometry(notebook), s.frame_geometry(graphics)]
    low = s.work_area()[3] < 800
    for trip in range(5):
        s.keys(window, "ctrl+shift+q")
        # A low screen: the notebook alone without frame over the work area;
        # else the notebook on the left over the whole height.
        ax, ay, aw, ah = s.work_area()
        if low:
            if not poll(lambda: s.frame_geometry(notebook) == (ax, ay, aw, ah), 30):
                s.fail("full screen (trip %d) shows %s" % (trip, s.frame_geometry(notebook)))
        else:
            s.wait_for("full screen (trip %d)" % trip,
                       lambda: s.frame_geometry(notebook)[:2] == (ax, ay) and
                       s.frame_geometry(notebook)[3] == ah)
        if trip == 0:
            s.wait_for("the full screen painted", lambda: painted_all_over(s.env, window))
            print("screenshot:", s.screenshot("full-screen-" + s.screen))
        s.keys(window, "ctrl+shift+q")
        if not poll(lambda: [s.frame_geometry(notebook), s.frame_geometry(graphics)] == normal,
                    30):
            s.fail("trip %d came back to %s, not %s" %
                   (trip, [s.frame_geometry(notebook), s.frame_geometry(graphics)], normal))
    s.wait_for("the window painted", lambda: painted_all_over(s.env, window))
    print("screenshot:", s.screenshot("after-full-screen-" + s.screen))
    # Full screen, then the end: the normal rectangle is stored.
    s.keys(window, "ctrl+shift+q")
    s.wait_for("full screen", lambda: s.frame_geometry(notebook) != normal[0])
    quit_with_alt_f4(s, window)
    if stored_geometry(s) != stored:
        s.fail("stored %s, was %s" % (stored_geometry(s), stored))


def typed(s, window, keys):
    """Keys (names with "+" or of one key) and texts typed into a window."""
    s.xdotool("windowfocus", "--sync", window)
    for key in keys:
        if key in ("Return", "F9", "ctrl+a") or "+space" in key:
            s.xdotool("key", key)
        else:
            s.xdotool("type", "--delay", "15", key)


def hard_space_from_the_keyboard(s):
    """Ctrl+Space types the hard space in the notebook and in the internal
    editor, a letter of names: "a b=7" then "a b" gives 7, "c d=5" edited
    with F9 then "c d" gives 5, in the code page users get (65001) and in
    1252; the saved notebook holds the hard space as UTF-8 (C2 A0)."""
    s.write(".kalix.profile", QUIET)
    for code_page in ([], ["-codepage", "1252"]):
        s.write("hard.kn", ">\n")
        window = started(s, *code_page, "hard.kn")
        for keys in (("a", "ctrl+space", "b=7", "Return"), ("a", "ctrl+space", "b", "Return"),
                     ("c=1", "F9")):
            typed(s, window, keys)
        # F9 edits the command in the internal editor; OK (the first button
        # at the bottom left) puts it back.
        editor = s.wait_window("^Internal Editor$")
        typed(s, editor, ("ctrl+a", "c", "ctrl+space", "d=5"))
        height = s.geometry(editor)[3]
        s.xdotool("mousemove", "--window", editor, "40", str(height - 22), "click", "1")
        s.wait_for("the editor closed", lambda: s.window_closed(editor))
        for keys in (("Return",), ("c", "ctrl+space", "d", "Return")):
            typed(s, window, keys)
        s.keys(window, "ctrl+s")
        lines = [b">a\xc2\xa0b=7", b"7", b">a\xc2\xa0b", b"7", b">c\xc2\xa0d=5", b"5",
                 b">c\xc2\xa0d", b"5"]
        if not poll(lambda: [line.strip() for line in
                             s.read("hard.kn").lstrip(b"\xef\xbb\xbf").splitlines()][:8] ==
                    lines, 30):
            s.fail("saved %s (code page %s)" % (s.read("hard.kn"), code_page))
        quit_with_alt_f4(s, window)


def with_screen(case, screen):
    """The case on a screen of that size, under openbox."""
    def run(s):
        case(s)
    run.__name__ = "%s_%s" % (case.__name__, screen)
    run.__doc__ = case.__doc__
    run.screen = screen
    run.window_manager = ["openbox", "--sm-disable"]
    return run


if not shutil.which("openbox"):
    print("SKIPPED: not installed: openbox")
    sys.exit(77)
sys.exit(run_cases([with_screen(case, screen) for screen in ("1024x768", "1600x900")
                    for case in (windows_fit_the_screen, full_screen_round_trips)] +
                   [with_screen(hard_space_from_the_keyboard, "1280x1024")], KALIX, WORK))
