// The seam on Windows: CreateProcessW with exactly the handles the child needs (its standard input from NUL,
// one pipe for its output, one for its messages, a file mapping for the shared memory), each named in the
// link by its value, which an inherited handle keeps. The child runs in a job object of its own that ends
// every process in it when the parent closes it, so that the child's whole tree ends with it, and with the
// parent should the parent die. A child also puts itself into a job of its own, nested in that one, so
// that it can end the processes it started before it leaves.
#include "ChildProcess.hpp"

#include <Bench/ProgramStart.hpp>
#include <Bench/Utf8Path.hpp>

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace Validate::Platform {

namespace {

// In a child's environment: "started" as the seam starts it, "linked" once it took up its link.
constexpr const char* ChildMark = "QMR_VALIDATOR_CHILD";
constexpr const wchar_t* ChildMarkWide = L"QMR_VALIDATOR_CHILD";
// Exceptions that end a process leave it with their code: NTSTATUS values of the error severity.
constexpr DWORD FirstExceptionCode = 0xC0000000;
// The exit code of a process the parent ended: it ended "by" the parent, as a POSIX child by SIGKILL.
constexpr UINT EndedByParent = 0xC000013A; // STATUS_CONTROL_C_EXIT

std::string SystemMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    for (DWORD i = 0; i < length; ++i)
        text += buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?';
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return (text.empty() ? "unknown error" : text) + " (error " + std::to_string(code) + ")";
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + SystemMessage(GetLastError()));
}

void Close(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    handle = nullptr;
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// One argument as CommandLineToArgvW reads it back: in quotes, with the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// This process's environment less the mark and the names `start` sets, then those and the mark, as the
// block CreateProcessW takes.
std::wstring ChildEnvironment(const ChildStart& start) {
    std::vector<std::wstring> variables;
    std::vector<std::wstring> replaced{ChildMarkWide};
    for (const auto& [name, value] : start.environment)
        replaced.push_back(Wide(name));
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring variable(entry);
            // "=C:=C:\..." entries are the current folders of drives: their names begin after the first '='.
            const std::wstring name = variable.substr(0, variable.find(L'=', 1));
            const auto same = [&](const std::wstring& other) {
                return _wcsicmp(other.c_str(), name.c_str()) == 0;
            };
            if (std::none_of(replaced.begin(), replaced.end(), same))
                variables.push_back(variable);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : start.environment)
        variables.push_back(Wide(name) + L"=" + Wide(value));
    variables.push_back(std::wstring(ChildMarkWide) + L"=started");
    std::wstring environment;
    for (const std::wstring& variable : variables)
        environment += variable + L'\0';
    return environment + L'\0';
}

std::string HandleText(HANDLE handle) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

HANDLE HandleFrom(unsigned long long value) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

// Reads what is waiting; false once the other end is closed and nothing is left.
bool ReadAvailable(HANDLE pipe, std::string& into) {
    if (pipe == nullptr)
        return false;
    while (true) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return false; // broken: every writer has gone
        if (available == 0)
            return true;
        char buffer[8192];
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr))
            return false;
        into.append(buffer, got);
    }
}

bool HasInput(HANDLE pipe) {
    DWORD available = 0;
    // A broken pipe counts: its end is news to read.
    return pipe != nullptr &&
           (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0);
}

// A job that ends every process in it once its last handle is closed.
HANDLE KillingJob() {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// The job a child put itself into, for ending what it started.
HANDLE& OwnJob() {
    static HANDLE job = nullptr;
    return job;
}

// An inheritable handle made for one child: the list CreateProcessW passes on, and nothing else.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
            !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, this->handles.data(),
                                       this->handles.size() * sizeof(HANDLE), nullptr, nullptr))
            Fail("cannot list the handles a child process inherits");
    }
    ~InheritedHandles() { DeleteProcThreadAttributeList(list); }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list; }

private:
    std::vector<HANDLE> handles;
    std::vector<unsigned char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
};

SECURITY_ATTRIBUTES Inheritable() {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    return attributes;
}

// A pipe whose writing end the child inherits; the reading end stays the parent's.
void MakePipe(HANDLE& reading, HANDLE& writing) {
    SECURITY_ATTRIBUTES attributes = Inheritable();
    if (!CreatePipe(&reading, &writing, &attributes, 0))
        Fail("cannot make a pipe");
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
}

} // namespace

std::string ChildExit::Describe() const {
    if (!abnormal)
        return "exit code " + std::to_string(code);
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08X", static_cast<unsigned>(code));
    return text;
}

std::filesystem::path ThisProgram() {
    return Bench::ProgramFile().value_or(std::filesystem::path());
}

// ----- The parent's side

struct ChildProcess::Handles {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    HANDLE messages = nullptr;
    HANDLE output = nullptr;
    HANDLE mapping = nullptr;
    void* shared = nullptr;
    std::size_t sharedBytes = 0;
};

ChildProcess::ChildProcess(const ChildStart& start) : handles(std::make_unique<Handles>()) {
    if (const char* mark = std::getenv(ChildMark); mark != nullptr && std::string_view(mark) == "started")
        throw std::runtime_error(
            "this process was started as a validator's child and did not run as one: the "
            "program given for the children must know the validator's hidden flag");
    Handles& h = *handles;
    HANDLE childMessages = nullptr;
    HANDLE childOutput = nullptr;
    SECURITY_ATTRIBUTES inheritable = Inheritable();
    HANDLE childInput = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, 0, nullptr);
    const auto closeChildEnds = [&] {
        Close(childMessages);
        Close(childOutput);
        Close(childInput);
    };
    try {
        MakePipe(h.messages, childMessages);
        MakePipe(h.output, childOutput);
        h.sharedBytes = std::max(start.sharedBytes, start.sharedStart.size());
        const auto bytes = static_cast<unsigned long long>(std::max<std::size_t>(h.sharedBytes, 1));
        h.mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, &inheritable, PAGE_READWRITE,
                                       static_cast<DWORD>(bytes >> 32), static_cast<DWORD>(bytes), nullptr);
        if (h.mapping == nullptr)
            Fail("cannot make memory to share with a child process");
        h.shared = MapViewOfFile(h.mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
        if (h.shared == nullptr)
            Fail("cannot map memory shared with a child process");
        std::memcpy(h.shared, start.sharedStart.data(), start.sharedStart.size());
        h.job = KillingJob();
        if (h.job == nullptr)
            Fail("cannot make a job object for a child process");

        std::wstring commandLine = Quoted(start.program.wstring());
        for (const std::string& argument : start.arguments)
            commandLine += L" " + Quoted(Wide(argument));
        commandLine +=
            L" " + Quoted(Wide(HandleText(childMessages) + "," + HandleText(h.mapping) + "," +
                               std::to_string(h.sharedBytes) + "," + std::to_string(GetCurrentProcessId())));
        std::wstring environment = ChildEnvironment(start);
        const InheritedHandles inherited({childInput, childOutput, childMessages, h.mapping});
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = childInput;
        startup.StartupInfo.hStdOutput = childOutput;
        startup.StartupInfo.hStdError = childOutput;
        startup.lpAttributeList = inherited.List();
        PROCESS_INFORMATION started{};
        // Suspended until it is in its job, so that nothing it starts can run outside it.
        if (!CreateProcessW(start.program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                            CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT |
                                CREATE_NO_WINDOW,
                            environment.data(), nullptr, &startup.StartupInfo, &started))
            Fail("cannot start " + Bench::Utf8(start.program));
        h.process = started.hProcess;
        if (!AssignProcessToJobObject(h.job, h.process)) {
            TerminateProcess(h.process, EndedByParent);
            CloseHandle(started.hThread);
            Fail("cannot put a child process into its job");
        }
        ResumeThread(started.hThread);
        CloseHandle(started.hThread);
    } catch (...) {
        closeChildEnds();
        throw;
    }
    closeChildEnds();
}

ChildProcess::~ChildProcess() {
    Handles& h = *handles;
    if (h.process != nullptr && !reaped) {
        End();
        Reap();
    }
    Close(h.messages);
    Close(h.output);
    if (h.shared != nullptr)
        UnmapViewOfFile(h.shared);
    Close(h.mapping);
    Close(h.process);
    Close(h.job); // ends whatever of the tree is left
}

std::span<std::byte> ChildProcess::Shared() const {
    return {static_cast<std::byte*>(handles->shared), handles->sharedBytes};
}

bool ChildProcess::ReadMessages(std::string& into) {
    if (!ReadAvailable(handles->messages, into)) {
        Close(handles->messages);
        return false;
    }
    return true;
}

bool ChildProcess::ReadOutput(std::string& into) {
    if (!ReadAvailable(handles->output, into)) {
        Close(handles->output);
        return false;
    }
    return true;
}

bool ChildProcess::HasEnded() {
    return reaped || WaitForSingleObject(handles->process, 0) == WAIT_OBJECT_0;
}

void ChildProcess::End() {
    if (handles->job != nullptr && !reaped)
        TerminateJobObject(handles->job, EndedByParent);
}

ChildExit ChildProcess::Reap() {
    Handles& h = *handles;
    ChildExit exit;
    if (reaped || h.process == nullptr)
        return exit;
    WaitForSingleObject(h.process, INFINITE);
    reaped = true;
    DWORD code = 0;
    GetExitCodeProcess(h.process, &code);
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (K32GetProcessMemoryInfo(h.process, &memory, sizeof memory))
        exit.peakKiB = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    // Whatever of the child's tree still runs.
    TerminateJobObject(h.job, EndedByParent);
    exit.abnormal = code >= FirstExceptionCode;
    exit.code = static_cast<int>(code);
    return exit;
}

void ChildProcess::WaitForAny(std::span<ChildProcess* const> children, std::chrono::milliseconds most) {
    // Anonymous pipes cannot be waited on: the processes can, and the pipes are looked at in short steps.
    constexpr auto Step = std::chrono::milliseconds(10);
    const auto until = std::chrono::steady_clock::now() + most;
    std::vector<HANDLE> processes;
    for (const ChildProcess* child : children)
        if (!child->reaped && child->handles->process != nullptr)
            processes.push_back(child->handles->process);
    while (true) {
        for (const ChildProcess* child : children)
            if (HasInput(child->handles->messages) || HasInput(child->handles->output))
                return;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        const auto wait = static_cast<DWORD>(std::min(left, Step).count());
        if (processes.empty()) {
            Sleep(wait);
        } else if (WaitForMultipleObjects(
                       static_cast<DWORD>(std::min<std::size_t>(processes.size(), MAXIMUM_WAIT_OBJECTS)),
                       processes.data(), FALSE, wait) != WAIT_TIMEOUT) {
            return;
        }
    }
}

// ----- The child's side

struct ParentLink::Handles {
    HANDLE messages = nullptr;
    void* shared = nullptr;
    std::size_t sharedBytes = 0;
};

ParentLink::ParentLink(const std::string& link) : handles(std::make_unique<Handles>()) {
    unsigned long long messages = 0;
    unsigned long long mapping = 0;
    unsigned long long bytes = 0;
    unsigned long parent = 0;
    if (std::sscanf(link.c_str(), "%llu,%llu,%llu,%lu", &messages, &mapping, &bytes, &parent) != 4)
        throw std::runtime_error("not a link from a parent process: \"" + link + "\"");
    // One whose parent is gone already has no one to work for; one whose parent dies goes with it, through
    // the parent's job.
    HANDLE parentProcess = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(parent));
    const bool parentRuns = parentProcess != nullptr && WaitForSingleObject(parentProcess, 0) == WAIT_TIMEOUT;
    Close(parentProcess);
    if (!parentRuns)
        throw std::runtime_error("the parent process has gone");
    _putenv_s(ChildMark, "linked");
    // What this process starts goes into a job nested in the parent's, for EndOwnTree.
    if (OwnJob() == nullptr) {
        OwnJob() = KillingJob();
        if (OwnJob() != nullptr && !AssignProcessToJobObject(OwnJob(), GetCurrentProcess()))
            Close(OwnJob());
    }
    handles->messages = HandleFrom(messages);
    // Not for a grandchild to inherit.
    SetHandleInformation(handles->messages, HANDLE_FLAG_INHERIT, 0);
    handles->sharedBytes = static_cast<std::size_t>(bytes);
    HANDLE sharedMapping = HandleFrom(mapping);
    handles->shared = MapViewOfFile(sharedMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    Close(sharedMapping);
    if (handles->shared == nullptr)
        Fail("cannot map the memory shared with the parent process");
}

ParentLink::~ParentLink() {
    if (handles->shared != nullptr)
        UnmapViewOfFile(handles->shared);
    Close(handles->messages);
}

std::span<std::byte> ParentLink::Shared() const {
    return {static_cast<std::byte*>(handles->shared), handles->sharedBytes};
}

void ParentLink::Send(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(handles->messages, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return; // the parent has gone: nobody is left to tell
        done += written;
    }
}

void ParentLink::EndOwnTree() {
    HANDLE job = OwnJob();
    if (job == nullptr)
        return;
    // Every process of the job but this one.
    std::vector<unsigned char> storage(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(storage.data());
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list, static_cast<DWORD>(storage.size()),
                                   nullptr))
        return;
    const DWORD self = GetCurrentProcessId();
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
        const auto pid = static_cast<DWORD>(list->ProcessIdList[i]);
        if (pid == self)
            continue;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            TerminateProcess(process, EndedByParent);
            WaitForSingleObject(process, INFINITE);
            CloseHandle(process);
        }
    }
}

void ParentLink::Leave(int status) {
    // No exit handlers, no static destructors, no detaching of libraries: as _exit on POSIX.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    std::abort(); // TerminateProcess of this process does not return
}

} // namespace Validate::Platform
