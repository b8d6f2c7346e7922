// Outside programs started with posix_spawn and an argument vector.
#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/threads.h"
#include "platform/processes.h"

// environ is handed to posix_spawnp when no environment is given, so the child inherits ours.
extern char** environ;

namespace kalix {

static bool isExecutable(const std::string& path) {
    // Requiring a regular file rules out a directory, whose execute bit would pass access().
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

std::string locateProgram(const char* directory, const char* name) {
    if (directory && directory[0]) {
        std::string path = directory;
        // A '/' is appended only when missing, so "bin" and "bin/" both name the same file.
        if (path.back() != '/') path += '/';
        path += name;
        if (isExecutable(path)) return path;
    }
    // A name containing '/' is never searched on PATH; it is returned unchanged if executable,
    // otherwise "".
    if (std::strchr(name, '/')) return isExecutable(name) ? name : std::string();
    const char* searchPath = std::getenv("PATH");
    std::string list = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // The <= lets a trailing colon give a final empty entry, and empty entries mean ".". So
    // "/bin::" tries "/bin", "." and ".".
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        if (folder.empty()) folder = ".";
        std::string path = folder + "/" + name;
        if (isExecutable(path)) return path;
        start = end + 1;
    }
    return std::string();
}

std::string commandLineText(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& word : arguments) {
        if (!text.empty()) text += ' ';
        // A quote inside a word is copied as it is.
        bool quote = word.empty() || word.find_first_of(" \t") != std::string::npos;
        text += quote ? "\"" + word + "\"" : word;
    }
    return text;
}

// Spawns the program, its output into `output` (a descriptor) or else
// /dev/null with `quiet`; its pid, or 0 with `error` set.
static pid_t spawn(const std::vector<std::string>& arguments, const std::string& directory,
                   int quiet, std::string& error,
                   const std::vector<std::string>* environment = nullptr,
                   const FileConfinement* confinement = nullptr, int output = -1) {
    if (arguments.empty()) {
        error = std::strerror(EINVAL);
        return 0;
    }
    pid_t child = 0;
    if (confinement) {
        // In confined mode, standard output goes to the given descriptor, else to /dev/null when
        // quiet, else to ours. A nonzero result from startChild is used as an errno value.
        int stream = output >= 0 ? output : quiet ? childStreamNull : childStreamInherited;
        int failed = startChild(arguments[0], arguments, childStreamNull, stream, false,
                                directory.c_str(), &child, environment, confinement);
        if (failed) error = std::strerror(failed);
        return failed ? 0 : child;
    }
    std::vector<char*> argv = nullEndedArray(arguments);
    std::vector<char*> envp;
    if (environment) envp = nullEndedArray(*environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input always comes from /dev/null, so a program that reads it gets end of file.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
        // With a captured output, standard error is discarded so that only standard output reaches
        // the caller.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Descriptor 1 is opened before it is copied to 2, so both end up on /dev/null.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // posix_spawnp searches PATH when argv[0] has no '/'. It returns an error number rather than
    // setting errno.
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(),
                              environment ? envp.data() : environ);
    // The file actions are destroyed whether or not the spawn succeeded.
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        error = std::strerror(failed);
        return 0;
    }
    return child;
}

// Waits for the child; its wait status, or -1 when it was lost.
static int waitForEnd(pid_t child) {
    int status = 0;
    // An interrupted wait is retried. Any other failure returns -1 with errno still set, which
    // runProgram reads.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& directory,
                      int quiet, const std::vector<std::string>* environment,
                      const FileConfinement* confinement) {
    ProgramRun run;
    pid_t child = spawn(arguments, directory, quiet, run.error, environment, confinement);
    if (!child) return run;
    run.started = 1;
    int status = waitForEnd(child);
    if (status < 0) {
        run.error = std::strerror(errno);
        return run;
    }
    // A child ended by a signal has no exit status and is reported as -1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string programOutput(const std::vector<std::string>& arguments) {
    int fds[2];
    // Both ends close on exec. The child's standard output is made with dup2, which clears that
    // flag, so the child keeps only its output and not the read end.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::string();
    std::string error, output;
    pid_t child = spawn(arguments, std::string(), 1, error, nullptr, nullptr, fds[1]);
    // The parent must drop its write end, or read would never see end of file after the child
    // exits.
    close(fds[1]);
    char buffer[4096];
    // The loop reads until end of file, skips an interrupted read and stops on any other error.
    // Nothing is read when the spawn failed.
    for (ssize_t n; child && (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    if (!child) return std::string();
    int status = waitForEnd(child);
    // The output is returned only when the program exited normally with status 0.
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

int startProgram(const std::vector<std::string>& arguments, const std::string& directory,
                 std::string& error) {
    // A started program's output goes to /dev/null.
    pid_t child = spawn(arguments, directory, 1, error);
    if (!child) return 0;
    // Without a thread to reap it, the ended child stays a zombie until
    // Kalix ends; it runs all the same.
    startDetachedThread([child] {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    });
    return 1;
}

}  // namespace kalix
