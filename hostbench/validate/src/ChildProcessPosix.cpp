// The seam on Linux: posix_spawn into a process group of the child's own, pipes and a memfd passed as
// descriptors 3 and 4, a pidfd to wait on, and trees ended through the process group and by adopting
// orphans: every process of the validator is a child subreaper, so that whatever a child started and left
// behind becomes the child's, and once the child has gone, its parent's.
#include "ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <stdexcept>

extern char** environ;

namespace Validate::Platform {

namespace {

// Where the child finds its ends of the link.
constexpr int ChildMessageFd = 3;
constexpr int ChildSharedFd = 4;
constexpr int FirstFreeFd = 5;

// In a child's environment: "started" as the seam starts it, "linked" once it took up its link.
constexpr const char* ChildMark = "QMR_VALIDATOR_CHILD";

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A descriptor above those the child's are placed at, so that placing one cannot overwrite another.
int Above(int fd) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, FirstFreeFd);
    close(fd);
    if (moved < 0)
        Fail("cannot move a descriptor");
    return moved;
}

void Close(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// The live children this process started through the seam: their trees are theirs to end, and no scan for
// orphans may take them.
std::vector<pid_t>& LiveChildren() {
    static std::vector<pid_t> children;
    return children;
}

struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    unsigned long long started = 0; // clock ticks after boot
};

// Fields 4 (the parent) and 22 (the start time) of /proc/PID/stat; the name in field 2 may hold anything but
// ends at the last ')'.
std::optional<ProcessInfo> ReadProcess(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text))
        return std::nullopt;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    // fields[0] is field 3 (the state).
    if (fields.size() < 20)
        return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.parent = static_cast<pid_t>(std::stol(fields[1]));
    info.started = std::stoull(fields[19]);
    return info;
}

// This process's children that no ChildProcess owns, started at `since` or later: orphans it adopted.
std::vector<pid_t> AdoptedChildren(unsigned long long since) {
    std::vector<pid_t> found;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return found;
    while (const dirent* entry = readdir(proc)) {
        pid_t pid = 0;
        const char* name = entry->d_name;
        if (std::from_chars(name, name + std::strlen(name), pid).ec != std::errc() || pid <= 0)
            continue;
        const std::optional<ProcessInfo> info = ReadProcess(pid);
        if (!info || info->parent != self || info->started < since)
            continue;
        const std::vector<pid_t>& live = LiveChildren();
        if (std::find(live.begin(), live.end(), pid) == live.end())
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

// Kills and reaps the adopted children until none is left: each one's own children come to this process as
// it dies, and are found by the next round.
void EndAdopted(unsigned long long since) {
    for (int round = 0; round < 10000; ++round) {
        const std::vector<pid_t> adopted = AdoptedChildren(since);
        if (adopted.empty())
            return;
        for (const pid_t pid : adopted) {
            kill(pid, SIGKILL);
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
}

void BecomeSubreaper() {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Reads what is waiting; false once the other end is closed and nothing is left.
bool ReadAvailable(int fd, std::string& into) {
    if (fd < 0)
        return false;
    char buffer[8192];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

std::vector<std::string> ChildEnvironment(const ChildStart& start) {
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const std::string_view name = variable.substr(0, variable.find('='));
        if (name != ChildMark && std::none_of(start.environment.begin(), start.environment.end(),
                                              [&](const auto& set) { return set.first == name; }))
            variables.emplace_back(variable);
    }
    for (const auto& [name, value] : start.environment)
        variables.push_back(name + "=" + value);
    variables.push_back(std::string(ChildMark) + "=started");
    return variables;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

void* MapShared(int fd, std::size_t bytes) {
    void* memory = mmap(nullptr, std::max<std::size_t>(bytes, 1), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        Fail("cannot map memory shared with a child process");
    return memory;
}

} // namespace

std::string ChildExit::Describe() const {
    if (!abnormal)
        return "exit code " + std::to_string(code);
    if (const char* abbreviation = sigabbrev_np(code))
        return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(code);
}

std::filesystem::path ThisProgram() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

// ----- The parent's side

struct ChildProcess::Handles {
    pid_t pid = -1;
    int pidFd = -1;
    int messageFd = -1;
    int outputFd = -1;
    int sharedFd = -1;
    void* shared = nullptr;
    std::size_t sharedBytes = 0;
    unsigned long long started = 0;
};

namespace {

// The spawn's file actions and attributes, released however the spawn ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup(int output, int messages, int shared) {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, messages, ChildMessageFd);
        posix_spawn_file_actions_adddup2(&actions, shared, ChildSharedFd);
        // Whatever this process holds open without close-on-exec is none of the child's business.
        posix_spawn_file_actions_addclosefrom_np(&actions, FirstFreeFd);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // A group of its own: the child's tree can be ended at once.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

ChildProcess::ChildProcess(const ChildStart& start) : handles(std::make_unique<Handles>()) {
    if (const char* mark = std::getenv(ChildMark); mark != nullptr && std::string_view(mark) == "started")
        throw std::runtime_error(
            "this process was started as a validator's child and did not run as one: the "
            "program given for the children must know the validator's hidden flag");
    BecomeSubreaper();
    Handles& h = *handles;
    int messages[2];
    int output[2];
    if (pipe2(messages, O_CLOEXEC) != 0)
        Fail("cannot make a pipe");
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(messages[0]);
        close(messages[1]);
        Fail("cannot make a pipe");
    }
    int childMessages = Above(messages[1]);
    int childOutput = Above(output[1]);
    h.messageFd = messages[0];
    h.outputFd = output[0];
    const auto closeChildEnds = [&] {
        Close(childMessages);
        Close(childOutput);
    };
    h.sharedFd = memfd_create("qmr-validate", MFD_CLOEXEC);
    if (h.sharedFd < 0 ||
        ftruncate(h.sharedFd, static_cast<off_t>(std::max(start.sharedBytes, start.sharedStart.size()))) !=
            0) {
        closeChildEnds();
        Fail("cannot make memory to share with a child process");
    }
    h.sharedFd = Above(h.sharedFd);
    h.sharedBytes = std::max(start.sharedBytes, start.sharedStart.size());
    h.shared = MapShared(h.sharedFd, h.sharedBytes);
    std::memcpy(h.shared, start.sharedStart.data(), start.sharedStart.size());

    std::vector<std::string> arguments{start.program.string()};
    arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
    arguments.push_back(std::to_string(ChildMessageFd) + "," + std::to_string(ChildSharedFd) + "," +
                        std::to_string(h.sharedBytes) + "," + std::to_string(getpid()));
    std::vector<std::string> environment = ChildEnvironment(start);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    int spawned = 0;
    {
        const SpawnSetup setup(childOutput, childMessages, h.sharedFd);
        spawned = posix_spawn(&h.pid, start.program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                              envp.data());
    }
    closeChildEnds();
    if (spawned != 0) {
        errno = spawned;
        h.pid = -1;
        Fail("cannot start " + start.program.string());
    }
    LiveChildren().push_back(h.pid);
    h.started = ReadProcess(h.pid).value_or(ProcessInfo{}).started;
    // The C library of Debian 12 declares pidfd_open without C linkage: the system call itself.
    h.pidFd = static_cast<int>(syscall(SYS_pidfd_open, h.pid, 0));
    fcntl(h.messageFd, F_SETFL, fcntl(h.messageFd, F_GETFL) | O_NONBLOCK);
    fcntl(h.outputFd, F_SETFL, fcntl(h.outputFd, F_GETFL) | O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    Handles& h = *handles;
    if (h.pid > 0 && !reaped) {
        End();
        Reap();
    }
    Close(h.messageFd);
    Close(h.outputFd);
    Close(h.pidFd);
    if (h.shared != nullptr)
        munmap(h.shared, std::max<std::size_t>(h.sharedBytes, 1));
    Close(h.sharedFd);
}

std::span<std::byte> ChildProcess::Shared() const {
    return {static_cast<std::byte*>(handles->shared), handles->sharedBytes};
}

bool ChildProcess::ReadMessages(std::string& into) {
    if (!ReadAvailable(handles->messageFd, into)) {
        Close(handles->messageFd);
        return false;
    }
    return true;
}

bool ChildProcess::ReadOutput(std::string& into) {
    if (!ReadAvailable(handles->outputFd, into)) {
        Close(handles->outputFd);
        return false;
    }
    return true;
}

bool ChildProcess::HasEnded() {
    const Handles& h = *handles;
    if (reaped)
        return true;
    if (h.pidFd >= 0) {
        pollfd fd{h.pidFd, POLLIN, 0};
        return poll(&fd, 1, 0) > 0;
    }
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(h.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
}

void ChildProcess::End() {
    if (handles->pid > 0 && !reaped) {
        kill(-handles->pid, SIGKILL);
        kill(handles->pid, SIGKILL);
    }
}

ChildExit ChildProcess::Reap() {
    Handles& h = *handles;
    ChildExit exit;
    if (reaped || h.pid <= 0)
        return exit;
    int status = 0;
    rusage usage{};
    while (wait4(h.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    reaped = true;
    std::erase(LiveChildren(), h.pid);
    // What stayed in the child's group, then what detached itself from it and came to this process.
    kill(-h.pid, SIGKILL);
    EndAdopted(h.started);
    exit.peakKiB = usage.ru_maxrss;
    exit.abnormal = WIFSIGNALED(status);
    exit.code = exit.abnormal ? WTERMSIG(status) : WEXITSTATUS(status);
    return exit;
}

void ChildProcess::WaitForAny(std::span<ChildProcess* const> children, std::chrono::milliseconds most) {
    std::vector<pollfd> fds;
    bool everyPidFd = true;
    for (const ChildProcess* child : children) {
        const Handles& h = *child->handles;
        for (const int fd : {h.messageFd, h.outputFd, h.pidFd})
            if (fd >= 0)
                fds.push_back(pollfd{fd, POLLIN, 0});
        everyPidFd = everyPidFd && h.pidFd >= 0;
    }
    // Without a pidfd an end shows only when looked for.
    const long long wait = everyPidFd ? most.count() : std::min<long long>(most.count(), 20);
    poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0)));
}

// ----- The child's side

struct ParentLink::Handles {
    int messageFd = -1;
    void* shared = nullptr;
    std::size_t sharedBytes = 0;
};

ParentLink::ParentLink(const std::string& link) : handles(std::make_unique<Handles>()) {
    int messageFd = -1;
    int sharedFd = -1;
    unsigned long long bytes = 0;
    long long parent = 0;
    if (std::sscanf(link.c_str(), "%d,%d,%llu,%lld", &messageFd, &sharedFd, &bytes, &parent) != 4)
        throw std::runtime_error("not a link from a parent process: \"" + link + "\"");
    // A child whose parent dies goes with it; one whose parent is gone already has no one to work for.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != static_cast<pid_t>(parent))
        throw std::runtime_error("the parent process has gone");
    BecomeSubreaper();
    setenv(ChildMark, "linked", 1);
    handles->messageFd = messageFd;
    fcntl(messageFd, F_SETFD, FD_CLOEXEC);
    handles->sharedBytes = static_cast<std::size_t>(bytes);
    handles->shared = MapShared(sharedFd, handles->sharedBytes);
    close(sharedFd);
}

ParentLink::~ParentLink() {
    if (handles->shared != nullptr)
        munmap(handles->shared, std::max<std::size_t>(handles->sharedBytes, 1));
    Close(handles->messageFd);
}

std::span<std::byte> ParentLink::Shared() const {
    return {static_cast<std::byte*>(handles->shared), handles->sharedBytes};
}

void ParentLink::Send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(handles->messageFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void ParentLink::EndOwnTree() {
    EndAdopted(0);
}

void ParentLink::Leave(int status) {
    _exit(status);
}

} // namespace Validate::Platform
