// The POSIX side of the bench's seam (Platform.hpp): dlopen, libelf, sigaction, /proc, ICU's case folding.
#include "ElfModuleFile.hpp"
#include "Platform.hpp"

#include <Bench/CaseFolding.hpp>
#include <Bench/ModuleFile.hpp>
#include <Bench/ProcessResources.hpp>
#include <Bench/ProgramStart.hpp>

#include <clocale>
#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <sched.h>
#include <unistd.h> // environ

#include <algorithm>
#include <cfenv>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <system_error>

namespace Bench {

namespace {

// Signal 2 gives "2 (SIGINT)"; a number without an abbreviation stays bare.
std::string SignalText(int signal) {
    const char* name = sigabbrev_np(signal);
    return std::to_string(signal) + (name != nullptr ? std::string(" (SIG") + name + ")" : std::string());
}

// A signal's disposition as one comparable text: sigaction's result, the handler, the flags, the mask.
std::string Disposition(int signal) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    // With a null new action sigaction only reads, so the handlers stay as they are. A number it
    // rejects still yields a text to compare.
    if (sigaction(signal, nullptr, &action) != 0)
        return "refused";
    // The two handler members may share storage; SA_SIGINFO tells which of them holds the handler.
    const void* handler = (action.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*>(action.sa_sigaction)
                                                              : reinterpret_cast<void*>(action.sa_handler);
    char text[64];
    std::snprintf(text, sizeof text, "%p flags %X mask", handler, static_cast<unsigned>(action.sa_flags));
    std::string disposition = text;
    for (int blocked = 1; blocked < NSIG; ++blocked) {
        if (sigismember(&action.sa_mask, blocked) == 1)
            disposition += " " + std::to_string(blocked);
    }
    return disposition;
}

// Names that start with a dot are skipped, which leaves out "." and "..". A directory that cannot
// be opened counts as 0.
std::int64_t CountEntries(const char* directory) {
    std::int64_t count = 0;
    if (DIR* dir = opendir(directory)) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count;
}

std::int64_t CountLines(const char* file) {
    std::ifstream in(file);
    std::int64_t count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

} // namespace

void* Platform::OpenLibrary(const std::filesystem::path& file, std::string& why) {
    // RTLD_NOW resolves undefined functions during the load, so a missing one fails here and not
    // at its first call. RTLD_LOCAL keeps the library's symbols from serving libraries loaded
    // later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // The text belongs to the C library and a later dl call may overwrite it, so it is copied
        // at once.
        const char* error = dlerror();
        why = error != nullptr ? error : "";
    }
    return handle;
}

void* Platform::LibrarySymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

void Platform::CloseLibrary(void* handle) {
    dlclose(handle);
}

std::optional<std::filesystem::path> Platform::FileHolding(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return std::nullopt;
    return std::filesystem::path(info.dli_fname);
}

std::vector<ProcessState::Setting> Platform::ProcessSettings() {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    // ProcessState::DifferenceFrom pairs settings by position: the locale comes first, then one
    // entry per signal in number order, refused ones included.
    std::vector<ProcessState::Setting> settings{{"the locale", locale != nullptr ? locale : "", true}};
    for (int signal = 1; signal < NSIG; ++signal)
        settings.push_back({"the handler of signal " + SignalText(signal), Disposition(signal), false});
    return settings;
}

std::vector<std::string> Platform::EnvironmentEntries() {
    std::vector<std::string> entries;
    // environ itself can be null, for instance after clearenv.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

int Platform::TrappingExceptions() {
    return fegetexcept();
}

void Platform::SetTrappingExceptions(int exceptions) {
    // feenableexcept only adds to the traps already on, so all are switched off first; passing 0
    // then leaves none.
    fedisableexcept(FE_ALL_EXCEPT);
    feenableexcept(exceptions);
}

std::optional<std::string> ModuleFileProblem(const std::filesystem::path& path) {
    return ElfModuleProblem(path);
}

std::vector<std::string> ModuleExports(const std::filesystem::path& path) {
    return ElfExports(path);
}

ProcessResources ProcessResources::Measure() {
    ProcessResources resources;
    resources.heapBytes = static_cast<std::int64_t>(mallinfo2().uordblks);
    // Counting the descriptors opens one more for the directory itself, the same every time.
    resources.openFiles = CountEntries("/proc/self/fd");
    // The kernel writes one line per mapping here, and keeps one directory per thread under task.
    resources.mappedRegions = CountLines("/proc/self/maps");
    resources.threads = CountEntries("/proc/self/task");
    return resources;
}

std::u16string FoldCase(const char16_t* text, std::size_t length) {
    // ICU counts in int32_t: capped at 715827882 units, the tripled buffer size is at most
    // 2147483646 and still fits.
    const auto units = static_cast<int32_t>(std::min<std::size_t>(length, INT32_MAX / 3));
    // Full folding can lengthen a text ("ß" becomes "ss"): at most three units for one.
    std::u16string folded(static_cast<std::size_t>(units) * 3, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text, units,
                                          U_FOLD_CASE_DEFAULT, &status);
    // A result that fills the buffer exactly, leaving no room for a terminator, is only a warning
    // to ICU and passes here. On a real error the caller gets the text unfolded.
    if (U_FAILURE(status))
        return std::u16string(text, length);
    // For "ß" the buffer has 3 units and 2 are written, so the spare one is cut off.
    folded.resize(static_cast<std::size_t>(written));
    return folded;
}

std::size_t AvailableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the processors this thread may run on, not those installed. If it
    // cannot be read the answer is 1, so the result is never 0.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
    return 1;
}

std::vector<std::string> StartProgram(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::filesystem::path> ProgramFile() {
    std::error_code error;
    // The error_code overload reports a failed read without throwing.
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return file;
}

} // namespace Bench
