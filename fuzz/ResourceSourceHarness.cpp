// The resource compiler's source language: any source either compiles or stops at one SourceError, and
// what compiles makes an image that reads back to the same entries. The source is written to a folder of
// its own, next to a small PNG that an icon statement can name.
#include "FuzzCheck.hpp"

#include <RS/ResourceImage.hpp>
#include <SourceCompiler.hpp>
#include <SourceError.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr unsigned char TinyPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};

// The harness's folder, made once per process and removed at its end.
class SourceFolder {
public:
    SourceFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qmr-fuzz-rc-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            folder = pattern;
        std::ofstream(folder / "i.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(TinyPng), sizeof TinyPng);
    }
    ~SourceFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path Write(const std::uint8_t* data, std::size_t size) const {
        std::filesystem::path source = folder / "fuzz.grc";
        std::ofstream(source, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return source;
    }

private:
    std::filesystem::path folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SourceFolder folder;
    rc::CompiledSources compiled;
    try {
        compiled = rc::CompileSources({folder.Write(data, size).string()});
    } catch (const rc::SourceError&) {
        return 0;
    }
    const std::vector<std::uint8_t> image = RS::WriteResourceImage(compiled.entries);
    const auto entries = RS::ParseResourceImage(image.data(), image.size());
    Fuzz::Require(entries.has_value() && *entries == compiled.entries,
                  "a compiled image reads back to the compiled entries");
    return 0;
}
