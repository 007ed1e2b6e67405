#include <GSRoot/DBPrintf.hpp>
#include <GSRoot/HostSide.hpp>
#include <GSRoot/MemoryManager.hpp>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>

namespace GS {

namespace {

void WriteToStandardError(const char* text, void* /*userData*/) {
    std::fputs(text, stderr);
}

struct DebugLog {
    // Recursive: a sink that logs reaches the same sink from inside its own call.
    std::recursive_mutex mutex;
    DebugLogSink sink = WriteToStandardError;
    void* userData = nullptr;

    void Write(const char* text) noexcept {
        std::lock_guard lock(mutex);
        sink(text, userData);
    }
};

// Never destroyed: static objects may still log while the process tears them down. Built in static storage,
// so that the first line logged needs no allocation that could fail.
DebugLog& TheDebugLog() noexcept {
    alignas(DebugLog) static unsigned char storage[sizeof(DebugLog)];
    static DebugLog* const log = new (storage) DebugLog;
    return *log;
}

} // namespace

void SetDebugLogSink(DebugLogSink sink, void* userData) noexcept {
    DebugLog& log = TheDebugLog();
    std::lock_guard lock(log.mutex);
    log.sink = sink != nullptr ? sink : WriteToStandardError;
    log.userData = sink != nullptr ? userData : nullptr;
}

} // namespace GS

void DBPrintf(const char* format, ...) noexcept {
    if (format == nullptr) {
        return;
    }
    char shortText[512];
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int needed = std::vsnprintf(shortText, sizeof shortText, format, arguments);
    va_end(arguments);
    if (needed < 0) {
        shortText[0] = '\0'; // an encoding error: whatever vsnprintf left may be cut mid-sequence
    }
    char* longText = nullptr;
    if (needed >= static_cast<int>(sizeof shortText)) {
        const std::size_t size = static_cast<std::size_t>(needed) + 1;
        longText = static_cast<char*>(GS::MemoryManager::AllocateNoThrow(size));
        if (longText != nullptr) {
            std::vsnprintf(longText, size, format, again);
        }
    }
    va_end(again);
    GS::TheDebugLog().Write(longText != nullptr ? longText : shortText);
    GS::MemoryManager::Free(longText);
}
