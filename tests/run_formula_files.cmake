# Runs NOTEBOOK, whose "latex: " comments try to read and write files
# beyond LaTeX's work folder, with "kalix -xrun": by an absolute name, by a
# parent folder, through a search path of the environment (TEXINPUTS and
# its form for latex alone), by a picture for dvipng, and by writing. Each
# of those formulas fails and says why; only the last, a plain formula,
# gets a picture. The saved notebook equals NOTEBOOK's ".xrun.kn" file,
# the page shows one picture, and no file was written outside. Without
# latex or dvipng the test is skipped.
include(${CMAKE_CURRENT_LIST_DIR}/notebook_runs.cmake)
require_programs("texlive-latex-base, dvipng" latex dvipng)
prepare_notebook_run()
# What the formulas reach for: a file beside LaTeX's work folder
# ($HOME/Kalix) and one on a search path of the environment.
file(WRITE ${WORK}/secret.tex "SECRET\n")
file(WRITE ${WORK}/texinputs/kalix-secret.tex "SECRET\n")

xrun_saved_notebook(ENVIRONMENT TEXINPUTS=${WORK}/texinputs: TEXINPUTS_latex=${WORK}/texinputs:)
expect_texts("${errors}"
  "Not reading from /etc/passwd (openin_any = p)."
  "Not reading from /etc/hostname (openin_any = p)."
  "Not reading from ../secret (openin_any = p)."
  "! LaTeX Error: File `kalix-secret.tex' not found."
  "dvipng was not run: the formula asks it to read a file.\n\\special{PSfile=/etc/passwd}"
  "Not writing to ../written.tex (openout_any = p).")
file(GLOB pictures RELATIVE ${WORK}/images ${WORK}/images/*.png)
list(SORT pictures)
if(NOT pictures STREQUAL "${stem}-001-large.png;${stem}-001.png")
  message(FATAL_ERROR "pictures made: ${pictures}")
endif()
file(READ ${WORK}/${stem}.html page)
string(REGEX MATCHALL "<img " images "${page}")
list(LENGTH images count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the page shows ${count} pictures:\n${page}")
endif()
if(EXISTS ${WORK}/written.tex)
  message(FATAL_ERROR "a formula wrote ${WORK}/written.tex")
endif()
