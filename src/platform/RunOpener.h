// Starting the desktop's opener program (for example xdg-open) on one page or document, and
// learning within a short wait whether it failed.
#pragma once
#include <string>

enum class OpenerOutcome {
    Succeeded,     // the opener ended within the wait with status 0
    StillRunning,  // it was still running when the wait ended: it is left to run, and counts as success
    Failed,        // it ended within the wait with another status or by a signal, or could not be started
    NotFound,      // no such program on PATH
};

// How long the window waits for the opener's verdict: an opener with no method for the page says
// so at once, while one that found a program may hand over to it and keep running.
constexpr int kOpenerWaitMilliseconds = 1000;

// How long after the wait an opener's late verdict is still heard: an opener slowed by a busy
// machine may find only then that nothing opens the target. A program it started that is still
// open by then has surely been seen.
constexpr int kOpenerLateVerdictMilliseconds = 15000;

// Runs program (looked up on PATH unless it holds a "/") with the one argument, in a session of its
// own that outlives this process, and waits at most waitMilliseconds for its exit status. No shell
// is involved, so the argument is never read as a command. Nothing is left behind for this process
// to reap, whatever the outcome. When the opener is still running and lateVerdict is given, it
// receives a descriptor (close-on-exec) that becomes readable when the opener ends, for
// ReadLateVerdict; the caller closes it. Otherwise it receives -1.
OpenerOutcome RunOpener(const std::string& program, const std::string& argument, int waitMilliseconds,
                        int* lateVerdict = nullptr);

// The verdict behind a late-verdict descriptor that has become readable: Succeeded or Failed (an
// opener that ended without a report failed); StillRunning when none comes within waitMilliseconds.
OpenerOutcome ReadLateVerdict(int fd, int waitMilliseconds);
