// Writing the compiler's outputs so that a failed run leaves none behind: a reader never sees a half-written
// image, and an image from an earlier run cannot pass for the result of a failed one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace rc {

// Writes `bytes` to a temporary file next to `path` and renames it into place. Throws std::runtime_error.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// A make-style dependency file: `output` depends on every one of `inputs`. Throws std::runtime_error.
void WriteDependencyFile(const std::filesystem::path& path, const std::filesystem::path& output,
                         const std::vector<std::filesystem::path>& inputs);

// Removes `path` if it exists; nothing happens when it does not.
void RemoveIfPresent(const std::filesystem::path& path);

} // namespace rc
