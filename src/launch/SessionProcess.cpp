// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/SessionProcess.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// The started program gets this process's own environment, handed to posix_spawn unchanged.
extern char **environ;

namespace SessionProcess {

namespace {

// Owns the spawn attributes and file actions for the span of one start.
class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// Folds a waitpid status into one int: the exit status (0 to 255), minus the signal number when a
// signal ended it (SIGKILL, 9, gives -9), and INT_MIN for anything else, which LaunchMonitor takes
// as nothing to report.
int codeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    return INT_MIN;
}

} // namespace

Started start(const QString &program, const QStringList &arguments, const QString &directory)
{
    // argv points into these byte arrays, so they must stay alive until posix_spawn has returned.
    std::vector<QByteArray> texts;
    texts.reserve(size_t(arguments.size()) + 1);
    // The encoded program path is both argv[0] and the file posix_spawn runs.
    texts.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    argv.reserve(texts.size() + 1);
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(directory);

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Copies descriptor 1, opened just before, onto 2, so standard error also goes to the null
    // device; the copy needs the open to come first.
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    // Descriptors that Pexo opened without close-on-exec (its catalogue, its single-instance socket)
    // are none of the program's business.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // With an empty folder the child keeps this process's working folder.
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());

    // A signal that Pexo ignores or blocks would stay ignored or blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2,
                             SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&defaults, signal);
    // The child starts with no signal blocked, and each listed signal back at its default action.
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    // Without these flags posix_spawn applies neither the mask nor the defaults.
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    Started started;
    pid_t pid = -1;
    // glibc reports a failed exec (or change of folder) here, as the result, not in the child.
    const int result =
        posix_spawn(&pid, argv.front(), &setup.actions, &setup.attributes, argv.data(), environ);
    // posix_spawn returns its error number instead of setting errno; pid stays -1 in the result.
    if (result != 0) {
        started.error = result;
        return started;
    }
    started.pid = pid;
    return started;
}

int waitForExit(pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, 0);
    } while (result < 0 && errno == EINTR);
    // A failed waitpid (the process is not a child, or was reaped already) gives INT_MIN.
    return result == pid ? codeOf(status) : INT_MIN;
}

bool reapIfEnded(pid_t pid, int *code)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // With WNOHANG, 0 means the process still runs, and code is left untouched.
    if (result == 0)
        return false;
    *code = result == pid ? codeOf(status) : INT_MIN;
    return true;
}

} // namespace SessionProcess
