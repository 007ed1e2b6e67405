/*
 * Makes a folder under a random name, trying up to 100 names, and deletes it with its contents on
 * destruction.
 */
#include "TemporaryFolder.hpp"

#include <Bench/Utf8Path.hpp>

#include <cstdio>
#include <random>
#include <stdexcept>

namespace Validate {

TemporaryFolder::TemporaryFolder(const std::string& purpose) {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
        const std::filesystem::path candidate = base / ("qmr-validate-" + purpose + "-" + suffix);
        // False means that the folder was there already, so another name is tried; other errors
        // throw.
        if (std::filesystem::create_directory(candidate)) {
            path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a folder in " + Bench::Utf8(base));
}

TemporaryFolder::~TemporaryFolder() {
    // With an error code remove_all reports a failure without throwing, which would end the
    // program in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace Validate
