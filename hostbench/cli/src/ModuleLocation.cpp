#include "Session.hpp"

#include <system_error>

namespace Cli {

namespace {

// This qmr-host's file, or nothing when it cannot be told.
std::filesystem::path Executable() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

} // namespace

std::filesystem::path DefaultModulePath() {
    std::error_code error;
    const std::filesystem::path executable = Executable();
    if (executable.empty())
        return "Quillmere.apx";
    // The build puts the module beside qmr-host; an installation puts it into the bench's own library folder.
    const std::filesystem::path beside = executable.parent_path() / "Quillmere.apx";
    const std::filesystem::path installed =
        (executable.parent_path() / QMR_MODULE_DIR_FROM_BIN / "Quillmere.apx").lexically_normal();
    return !std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error) ? installed
                                                                                                : beside;
}

std::string InstalledFilesNote() {
    const std::filesystem::path executable = Executable();
    if (executable.empty())
        return "";
    const std::filesystem::path data = (executable.parent_path() / QMR_DATA_DIR_FROM_BIN).lexically_normal();
    const std::filesystem::path examples = data / QMR_EXAMPLES_DIR_IN_DATA;
    const std::filesystem::path docs = data / QMR_DOCS_DIR_IN_DATA;
    std::error_code error;
    if (!std::filesystem::is_directory(examples, error))
        return ""; // a build: the examples and docs are the source tree's
    return "Installed with qmr-host:\n"
           "  examples       " +
           examples.string() + " (try: qmr-host run " + (examples / "store-and-check.qmr").string() +
           ")\n"
           "  documentation  " +
           docs.string() +
           ": README.md, docs/bench.md (the bench), docs/script.md (the script language); man qmr-host\n";
}

} // namespace Cli
