// What the tests of module files share: the bytes of a file, copies written to the test's folder, and the
// refusal RS gives for a file.
#pragma once

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ModuleFiles {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

inline std::string WriteTempFile(const std::string& name, const Bytes& bytes) {
    std::string path = testing::TempDir() + "rs_tests_" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::uint64_t Load(const Bytes& bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    }
    return value;
}

inline void Store(Bytes& bytes, std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Where the resource image lies in a module file, found by its bytes.
inline std::size_t ImageOffset(const Bytes& module, const Bytes& image) {
    const auto found = std::search(module.begin(), module.end(), image.begin(), image.end());
    EXPECT_NE(found, module.end()) << "the module does not hold its image";
    return static_cast<std::size_t>(found - module.begin());
}

// What RS says when it refuses the file; empty when it opens it (and closes it again).
inline std::string Refusal(const std::string& path) {
    char problem[512] = "";
    const GSResModule module = RSOpenResourceFileExplained(path.c_str(), problem, sizeof problem);
    RSRemoveModuleImageCache(module);
    return module == InvalidResModule ? std::string(problem) : std::string();
}

// A refusal is one line that names the file and says what is wrong with it.
inline void ExpectRefusal(const std::string& path, const std::string& what) {
    const std::string refusal = Refusal(path);
    EXPECT_EQ(refusal.rfind("cannot read the resources of \"" + path + "\": ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find(what), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
}

} // namespace ModuleFiles
