// The validator's platform seam: starting this program again as a child process, what passes between the
// two, and ending the child together with every process it started. Everything else of the validator is the
// same on every platform.
//
// A child gets: its standard input from the null device; its standard output and standard error into one
// pipe that the parent reads ("output"); a second pipe of its own for messages to the parent; and a block of
// memory that parent and child share, zero-filled at the start. It finds the message pipe and the shared
// memory through a link, one argument that the seam adds after the arguments it was given; ParentLink takes
// that argument apart in the child.
//
// A program started as a child must take up its link (ParentLink) before it starts children of its own: one
// that ignored the link (a program that does not know the validator's hidden flag) would otherwise start
// itself again and again; ChildProcess refuses to start a child there.
//
// A child and everything it starts form a tree that ends with it: when the parent ends it (End) or reaps it
// (Reap), every process the child started and that still runs, whatever it started in turn and however it
// detached itself, is ended too. A child whose parent dies dies with it.
//
// Threads: the parent's side is used from one thread of the parent, the child's side from the child's.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Validate::Platform {

struct ChildStart {
    std::filesystem::path program;      // the executable to start: this program (ThisProgram)
    std::vector<std::string> arguments; // after the program's name; the link follows them
    // Variables set for the child, beside those it inherits (a name given here replaces the inherited one).
    std::vector<std::pair<std::string, std::string>> environment;
    // Memory shared with the child: `sharedBytes` long, beginning with `sharedStart`, zero after it; the
    // child sees it so from its first instruction on.
    std::size_t sharedBytes = 0;
    std::string sharedStart;
};

// How a child ended.
struct ChildExit {
    // True when the child did not leave by itself: a signal ended it (POSIX), or an exception the process
    // did not handle (Win32). Then `code` is the signal's number or the exception's code.
    bool abnormal = false;
    int code = 0;     // the exit code, or as above
    long peakKiB = 0; // the child's peak resident memory

    // "SIGSEGV", "signal 42", "exception 0xC0000005"; "exit code 3" when it left by itself.
    std::string Describe() const;
};

// The parent's side: one child.
class ChildProcess {
public:
    // Starts the child. Throws std::runtime_error when it cannot be started, or when this process was started
    // as a child and did not take up its link.
    explicit ChildProcess(const ChildStart& start);
    // Ends the child and its tree when it is still running, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The memory shared with the child.
    std::span<std::byte> Shared() const;

    // Appends what waits in the message pipe / the output pipe without blocking. False once the pipe is
    // closed and empty.
    bool ReadMessages(std::string& into);
    bool ReadOutput(std::string& into);

    // Whether the child has ended, without waiting.
    bool HasEnded();

    // Ends the child and every process of its tree at once.
    void End();

    // Waits for the child to end (at once after End), ends whatever of its tree still runs, and says how the
    // child ended. Once.
    ChildExit Reap();

    // Waits until one of `children` has something to read or has ended, or `most` has passed.
    static void WaitForAny(std::span<ChildProcess* const> children, std::chrono::milliseconds most);

    struct Handles; // the platform's

private:
    std::unique_ptr<Handles> handles;
    bool reaped = false;
};

// The path of the running program, to start it again.
std::filesystem::path ThisProgram();

// The child's side: what its parent gave it.
class ParentLink {
public:
    // From the link argument. Throws std::runtime_error when it is no link, or the parent has gone.
    explicit ParentLink(const std::string& link);
    ~ParentLink();
    ParentLink(const ParentLink&) = delete;
    ParentLink& operator=(const ParentLink&) = delete;

    std::span<std::byte> Shared() const;
    // Writes to the message pipe; a parent that has gone is nobody left to tell.
    void Send(std::string_view bytes);
    // Ends every process this one started that still runs, and their trees: before this process leaves.
    void EndOwnTree();
    // Leaves the process at once with `status`: no exit handlers, no static destructors.
    [[noreturn]] static void Leave(int status);

    struct Handles; // the platform's

private:
    std::unique_ptr<Handles> handles;
};

} // namespace Validate::Platform
