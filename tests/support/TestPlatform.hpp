// Which system the tests run on, for the few expectations in which the systems' own services differ
// (docs/platforms.md lists them). The one place where a test asks.
#pragma once

namespace TestPlatform {

#if defined(_WIN32)
constexpr bool IsWindows = true;
#else
constexpr bool IsWindows = false;
#endif

} // namespace TestPlatform
