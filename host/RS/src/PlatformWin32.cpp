// The resource manager on Windows: files through the system's handles and UTF-16 paths, modules through
// their handles, and a module's resource image as its resource QMRRESOURCES of type RCDATA, which the system
// mapped with the module.
#include "Platform.hpp"

#include "ImageLoading.hpp"

#include <windows.h>

#include <algorithm>
#include <string>

namespace RS::Platform {

namespace {

// The UTF-16 form of a UTF-8 path; std::nullopt when it is not valid UTF-8.
std::optional<std::wstring> WidePath(const std::string& path) {
    if (path.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(std::min<std::size_t>(path.size(), INT_MAX));
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (units <= 0 || static_cast<std::size_t>(size) != path.size()) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), units);
    return wide;
}

std::string Utf8(const wchar_t* text, std::size_t length) {
    if (length == 0) {
        return {};
    }
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, units, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// The system's own words for an error, without the full stop and line break it ends them with.
std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? Utf8(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.' ||
                                message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

Outcome<OpenFile> OpenFailure(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return Outcome<OpenFile>::Refusal("no such file");
    }
    return Outcome<OpenFile>::Refusal("cannot open it (" + SystemMessage(error) + ")");
}

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// The module that contains the address, without taking a reference to it; null when there is none.
HMODULE ModuleAt(GSInstance address) {
    HMODULE module = nullptr;
    if (address == nullptr || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                  static_cast<LPCWSTR>(address), &module)) {
        return nullptr;
    }
    return module;
}

} // namespace

Outcome<OpenFile> OpenForReading(const std::string& path) {
    const auto wide = WidePath(path);
    if (!wide) {
        return Outcome<OpenFile>::Refusal("its name is not valid UTF-8");
    }
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return OpenFailure(GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Outcome<OpenFile>::Refusal("not a regular file");
    }
    const HANDLE file =
        CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return OpenFailure(GetLastError());
    }
    LARGE_INTEGER size{};
    // A pipe or a device is no file to read a module from.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return Outcome<OpenFile>::Refusal("not a regular file");
    }
    return OpenFile{reinterpret_cast<std::intptr_t>(file), static_cast<std::uint64_t>(size.QuadPart)};
}

bool ReadAt(std::intptr_t handle, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto ask = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(AsHandle(handle), into + done, ask, &got, &position) || got == 0) {
            return false;
        }
        done += got;
    }
    return true;
}

void Close(std::intptr_t handle) noexcept {
    CloseHandle(AsHandle(handle));
}

std::optional<std::string> ModuleFilePath(GSInstance address) {
    const HMODULE module = ModuleAt(address);
    if (module == nullptr) {
        return std::nullopt;
    }
    // The system cuts a path that does not fit and says so only through the length: grow until it fits.
    for (DWORD room = MAX_PATH; room <= 32768; room *= 2) {
        std::wstring path(room, L'\0');
        const DWORD length = GetModuleFileNameW(module, path.data(), room);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < room) {
            return Utf8(path.data(), length);
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ModuleResourceImage(GSInstance address) {
    const HMODULE module = ModuleAt(address);
    const std::wstring name(ResourceName, ResourceName + std::char_traits<char16_t>::length(ResourceName));
    const HRSRC resource =
        module != nullptr ? FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(ResourceType)) : nullptr;
    const HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) {
        return std::nullopt;
    }
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(first, first + SizeofResource(module, resource));
}

} // namespace RS::Platform
