// The POSIX side of what ProcessWideState holds: what <unistd.h>, <sys/resource.h>, prctl and pthreads say
// of the process and of the calling thread.
#include "ProcessWideState.hpp"

#include <Bench/Quoted.hpp>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <sstream>

namespace Validate {

namespace {

// umask can only be read by setting it, so the mask is set to 0 for a moment and the second call
// puts the old one back. The text is octal with a leading 0: a mask of 18 in decimal reads "022",
// an empty mask "00".
std::string CreationMask() {
    const mode_t mask = umask(0);
    umask(mask);
    std::ostringstream text;
    text << std::oct << "0" << mask;
    return text.str();
}

// Gives the soft limit, which is in force, and then the hard one, up to which the process may
// raise it: "1024 (at most 4096)". RLIM_INFINITY becomes a word, since as a number it would read
// like a very large limit.
std::string Limit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0)
        return "unknown";
    const auto words = [](rlim_t value) {
        return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
    };
    return words(limit.rlim_cur) + " (at most " + words(limit.rlim_max) + ")";
}

// What a standard stream is (which file) and how it is used (blocking, appending, closed on exec).
std::string StandardStream(int fd) {
    struct stat file {};
    // The stream counts as closed when fstat fails. The calls below rely on this return, as their
    // results are taken as flag bits without a test for -1.
    if (fstat(fd, &file) != 0)
        return "closed";
    // Two sets of flags: F_GETFL reads those of the open file, which every duplicate of the
    // descriptor shares, while F_GETFD reads those of this descriptor alone. Closing on exec
    // belongs to the second set.
    const int status = fcntl(fd, F_GETFL);
    const int descriptor = fcntl(fd, F_GETFD);
    // Device and inode name the file itself, so a stream redirected to another file reads
    // differently even when its flags are the same.
    std::string text = "file " + std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
    if ((status & O_NONBLOCK) != 0)
        text += ", not blocking";
    if ((status & O_APPEND) != 0)
        text += ", appending";
    if ((descriptor & FD_CLOEXEC) != 0)
        text += ", closed on exec";
    return text;
}

// Says only whether a timer is armed, not how long it has left: the time left runs down by itself
// and would differ between two readings with nobody touching the timer.
std::string Timers() {
    std::string text;
    for (const auto& [name, which] :
         {std::pair{"real-time", ITIMER_REAL}, std::pair{"virtual", ITIMER_VIRTUAL},
          std::pair{"profiling", ITIMER_PROF}}) {
        itimerval timer{};
        // A timer is disarmed when both parts of it_value are 0, so either part alone is enough to
        // call it armed. A timer that can't be read is left out like a disarmed one.
        if (getitimer(which, &timer) == 0 && (timer.it_value.tv_sec != 0 || timer.it_value.tv_usec != 0))
            text += std::string(text.empty() ? "" : ", ") + name + " timer armed";
    }
    return text.empty() ? "none armed" : text;
}

std::string SignalMask() {
    sigset_t mask;
    sigemptyset(&mask);
    // With no set given, the SIG_BLOCK is ignored and the call only reads the mask.
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    std::string blocked;
    // Signal numbers start at 1. The test for exactly 1 also passes over numbers for which
    // sigismember returns -1. With SIGINT and SIGTERM blocked the text is "blocked: 2 15".
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&mask, signal) == 1)
            blocked += (blocked.empty() ? "" : " ") + std::to_string(signal);
    return blocked.empty() ? "none blocked" : "blocked: " + blocked;
}

std::string ThreadLocale() {
    // A null locale asks without changing. LC_GLOBAL_LOCALE in return means the thread follows
    // setlocale; any other value is a locale object set for this thread, told apart by its address
    // and not by its contents.
    const locale_t own = uselocale(static_cast<locale_t>(nullptr));
    return own == LC_GLOBAL_LOCALE ? "the process's" : "a locale of its own (" + AddressText(own) + ")";
}

std::string ThreadName() {
    // The kernel writes at most 16 bytes here, the closing null included.
    char name[32] = {};
    prctl(PR_GET_NAME, name);
    return Bench::Quoted(name);
}

std::string Cancellation() {
    int state = 0;
    int type = 0;
    // pthreads gives the old state and type only in exchange for new ones, so each is set and put
    // back at once, as with the creation mask.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
    pthread_setcancelstate(state, nullptr);
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &type);
    pthread_setcanceltype(type, nullptr);
    return std::string(state == PTHREAD_CANCEL_ENABLE ? "enabled" : "disabled") +
           (type == PTHREAD_CANCEL_DEFERRED ? ", deferred" : ", asynchronous");
}

std::string Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The 0 stands for the calling thread, not the whole process. The call also fails when the
    // kernel's mask is larger than cpu_set_t, which gives "unknown".
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return "unknown";
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            text += (text.empty() ? "" : " ") + std::to_string(cpu);
    return text;
}

std::string Scheduling() {
    sched_param parameters{};
    const int policy = sched_getscheduler(0);
    sched_getparam(0, &parameters);
    errno = 0;
    // On Linux the nice value belongs to each thread, so the thread's own id is passed here.
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return "policy " + std::to_string(policy) + ", priority " + std::to_string(parameters.sched_priority) +
           ", nice " + std::to_string(nice);
}

std::string AlternateStack() {
    stack_t stack{};
    // With no new stack given, sigaltstack only reports the present one. Under SS_DISABLE there is
    // no stack for the address and size to describe, so they are not shown.
    if (sigaltstack(nullptr, &stack) != 0)
        return "unknown";
    if ((stack.ss_flags & SS_DISABLE) != 0)
        return "none";
    return AddressText(stack.ss_sp) + ", " + std::to_string(stack.ss_size) + " bytes";
}

} // namespace

// Each reading is taken in the order of the list, on the thread that calls, so the facets of the
// calling thread mean something only when this runs on the thread in question. A reading that
// fails still fills its place with a text such as "unknown", so the names and their order stay the
// same from call to call. PR_GET_NO_NEW_PRIVS answers the opposite question, hence 1 becomes "no".
std::vector<ProcessWideState::Facet> ProcessWideState::SystemFacets() {
    return {
        {"the file creation mask", CreationMask()},
        {"the limit of open files", Limit(RLIMIT_NOFILE)},
        {"the limit of a core dump", Limit(RLIMIT_CORE)},
        {"the limit of the stack", Limit(RLIMIT_STACK)},
        {"the limit of a file's size", Limit(RLIMIT_FSIZE)},
        {"the limit of the address space", Limit(RLIMIT_AS)},
        {"the limit of processor time", Limit(RLIMIT_CPU)},
        {"standard input", StandardStream(STDIN_FILENO)},
        {"standard output", StandardStream(STDOUT_FILENO)},
        {"standard error", StandardStream(STDERR_FILENO)},
        {"the interval timers", Timers()},
        {"whether the process may dump core", std::to_string(prctl(PR_GET_DUMPABLE))},
        {"whether the process may gain privileges",
         prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1 ? "no" : "yes"},
        {"the calling thread's signal mask", SignalMask()},
        {"the calling thread's locale", ThreadLocale()},
        {"the calling thread's name", ThreadName()},
        {"the calling thread's cancellation", Cancellation()},
        {"the calling thread's processors", Processors()},
        {"the calling thread's scheduling", Scheduling()},
        {"the calling thread's alternate signal stack", AlternateStack()},
    };
}

} // namespace Validate
