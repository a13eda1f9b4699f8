#pragma once
// A kill from outside at a chosen system call, as strace's
// `-e inject=CALL:signal=KILL:when=N` gives one, without strace: the work
// runs in a child process traced with ptrace, and is killed (SIGKILL) on
// entering the n-th of the chosen calls, its threads' counted too; or,
// given something to do then, the child waits at that call while the test
// does it (another program's write at that moment). Nothing in the code it
// runs changes. The child ends with _exit, as a killed process runs no
// handlers either.

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kill_at {

struct Run {
    bool killed = false;  // on entering the n-th call
    int status = -1;      // the work's exit status when it ended by itself (-1: killed or not run)
    int calls = 0;        // the chosen calls entered (the last one not done when killed)
    int writes = 0;       // write(2) calls into the file (KillAt's `file`) done before the kill
};

// The calls at which a kill leaves a save's files otherwise than a kill
// at the one before: those that write or flush, name or remove.
inline const std::vector<long>& SaveCalls()
{
    static const std::vector<long> calls{SYS_write,    SYS_pwrite64,  SYS_fsync,     SYS_renameat,
                                         SYS_unlinkat, SYS_mkdirat,   SYS_ftruncate, SYS_fallocate};
    return calls;
}

// The text the child's call has as its `index`th argument (a path).
inline std::string TextArgument(pid_t child, const __ptrace_syscall_info& info, int index)
{
    char text[4096] {};
    const std::string mem = "/proc/" + std::to_string(child) + "/mem";
    const int fd = ::open(mem.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t got = ::pread(fd, text, sizeof text - 1, off_t(info.entry.args[index]));
        ::close(fd);
    }
    return text;
}

// Which calls count: those of `calls` that `counts` (when given) accepts.
using Counts = std::function<bool(pid_t, const __ptrace_syscall_info&)>;

// The child's descriptor `fd` is open on `file` (its device and inode;
// the descriptor followed as the kernel does, however long its path).
inline bool OnFile(pid_t child, unsigned long long fd, const struct stat& file)
{
    struct stat open {};
    const std::string link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
    return ::stat(link.c_str(), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino;
}

// Writes (write(2)) into `file` alone.
inline Counts WritesInto(const struct stat& file)
{
    return [file](pid_t child, const __ptrace_syscall_info& info) {
        return long(info.entry.nr) == SYS_write && OnFile(child, info.entry.args[0], file);
    };
}

// Runs `work` (its return value the exit status) in a child, killed on
// entering the `when`-th call of `calls` (INT_MAX: never, to count them),
// or, with `then`, held there while `then` runs, and let go on. Writes
// into `file` (when given) are counted in `writes`.
inline Run KillAt(const std::function<int()>& work, const std::vector<long>& calls, int when,
                  const Counts& counts = {}, const std::function<void()>& then = {},
                  const struct stat* file = nullptr)
{
    const Counts intoFile = file != nullptr ? WritesInto(*file) : Counts();
    Run run;
    const pid_t child = ::fork();
    if (child < 0)
        return run;
    if (child == 0) {
        // Not to be traced here (a sandbox refusing ptrace): not run at all.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(126);
        ::raise(SIGSTOP);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, __WALL);
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE);
    ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    std::vector<pid_t> entered;  // threads stopped at a call's entry, not yet at its exit
    for (;;) {
        const pid_t stopped = ::waitpid(-1, &status, __WALL);
        if (stopped < 0)
            break;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (stopped == child) {
                if (WIFEXITED(status) && !run.killed)
                    run.status = WEXITSTATUS(status);
                break;
            }
            continue;
        }
        int deliver = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info {};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, stopped, sizeof info, &info) > 0
                && info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                const long number = long(info.entry.nr);
                const bool written = intoFile && intoFile(stopped, info);
                if (written)
                    ++run.writes;
                const bool counted = std::find(calls.begin(), calls.end(), number) != calls.end()
                                  && (!counts || counts(stopped, info));
                if (counted && ++run.calls == when && then) {
                    then();
                } else if (counted && run.calls == when && !run.killed) {
                    run.killed = true;
                    if (written)
                        --run.writes;
                    ::kill(child, SIGKILL);
                }
            }
        } else if (WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) {
            deliver = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_SYSCALL, stopped, nullptr, deliver);
    }
    return run;
}

}  // namespace kill_at
