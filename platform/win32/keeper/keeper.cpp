// keldara-keeper: stands between the program and one outside tool, as the
// leader of the tool's process group. The kernel tells it when the program
// ends, by any signal, SIGKILL and crashes included, and it then kills the
// whole group: the tool's own children as well as the tool, which the
// parent-death signal alone never reaches. While the program lives it only
// waits for the tool and ends as the tool did, so the program sees the tool's
// exit status. A program of its own, not a fork of the program, so that it
// holds none of the program's memory while the tool runs.
#include "keeper.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sent to the keeper when the thread that started it, or the whole program, ends.
constexpr int kParentGone = SIGUSR2;

// The program, as it was when the keeper started.
pid_t g_parent = 0;

void SendReport(Report::Kind kind, int value)
{
    const Report message{kind, value};
    // One message is far below PIPE_BUF: it arrives whole or not at all.
    ssize_t ignored = ::write(kKeeperReportFd, &message, sizeof message);
    (void)ignored;
}

[[noreturn]] void Fail(int error)
{
    SendReport(Report::kExecFailed, error);
    ::_exit(kKeeperCannotRun);
}

void ParentGone(int)
{
    // Only the program's end counts: the end of the thread that started the
    // keeper leaves the program as its parent.
    if (::getppid() != g_parent)
        ::kill(0, SIGKILL);   // the whole group, the keeper too
}

// Ends by the tool's signal, without a core of its own.
[[noreturn]] void EndAs(int status)
{
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    struct rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(sig, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::kill(::getpid(), sig);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + sig);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        Fail(EINVAL);
    g_parent = static_cast<pid_t>(std::strtol(argv[1], nullptr, 10));
    struct sigaction gone {};
    gone.sa_handler = ParentGone;
    sigfillset(&gone.sa_mask);
    ::sigaction(kParentGone, &gone, nullptr);
    ::prctl(PR_SET_PDEATHSIG, kParentGone);
    // A program gone already before this took effect is seen as a new parent.
    if (::getppid() != g_parent)
        ::_exit(kKeeperCannotRun);
    // Only the program's end reaches the keeper: a cancel's SIGTERM to the
    // group is for the tool, and SIGKILL ends everything anyway.
    sigset_t onlyGone;
    sigfillset(&onlyGone);
    sigdelset(&onlyGone, kParentGone);
    ::sigprocmask(SIG_SETMASK, &onlyGone, nullptr);
    // The tool's exec closes the report pipe: the program reads it to its end.
    ::fcntl(kKeeperReportFd, F_SETFD, FD_CLOEXEC);

    const pid_t keeper = ::getpid();
    const pid_t tool = ::fork();
    if (tool == 0) {
        // The tool dies with its keeper too, should the keeper alone be killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != keeper)
            ::_exit(kKeeperCannotRun);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(argv[2], argv + 3);
        Fail(errno);
    }
    if (tool < 0)
        Fail(errno);
    SendReport(Report::kToolPid, static_cast<int>(tool));
    // The keeper holds nothing open: the tool's pipes end with the tool.
    ::close_range(0, ~0u, 0);
    int status = 0;
    while (::waitpid(tool, &status, 0) < 0) {
        if (errno != EINTR)
            ::_exit(kKeeperCannotRun);
    }
    EndAs(status);
}
