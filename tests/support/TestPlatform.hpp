// Which system the tests run on, for the few expectations in which the systems' own services differ
// (docs/platforms.md lists them). The one place where a test asks.
#pragma once

#include <cstdlib>

namespace TestPlatform {

#if defined(_WIN32)
constexpr bool IsWindows = true;
#else
constexpr bool IsWindows = false;
#endif

// Sets the environment variable `name` to a copy of `value` (Windows has no setenv; putenv would keep a
// pointer to the text, which dangles once a module that set it is unloaded).
inline void SetEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

// Removes the environment variable `name` (Windows has no unsetenv: an empty value removes it there).
inline void UnsetEnvironment(const char* name) {
#if defined(_WIN32)
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

} // namespace TestPlatform
