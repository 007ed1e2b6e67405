/*
 * Finds the module and the installed examples and docs by their position relative to the running
 * program, so an installation can be moved as a whole. Both functions cope with an unknown program
 * path: one falls back to a bare file name, the other to an empty note.
 */
#include "Session.hpp"

#include <Bench/ProgramStart.hpp>
#include <Bench/Utf8Path.hpp>

#include <system_error>

namespace Cli {

std::filesystem::path DefaultModulePath() {
    const std::optional<std::filesystem::path> executable = Bench::ProgramFile();
    if (!executable)
        return "Quillmere.apx";
    // The build puts the module beside qmr-host; an installation puts it into the bench's own library folder.
    const std::filesystem::path beside = executable->parent_path() / "Quillmere.apx";
    // Folds any ".." by text alone, as /usr/bin/../lib becomes /usr/lib, so the path need not
    // exist.
    const std::filesystem::path installed =
        (executable->parent_path() / QMR_MODULE_DIR_FROM_BIN / "Quillmere.apx").lexically_normal();
    std::error_code error;
    // The installed module is taken only when it exists and none lies beside the program; with
    // neither, the result is still `beside`. A failed lookup counts as absent instead of throwing.
    return !std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error) ? installed
                                                                                                : beside;
}

std::string InstalledFilesNote() {
    const std::optional<std::filesystem::path> executable = Bench::ProgramFile();
    if (!executable)
        return "";
    const std::filesystem::path data = (executable->parent_path() / QMR_DATA_DIR_FROM_BIN).lexically_normal();
    const std::filesystem::path examples = data / QMR_EXAMPLES_DIR_IN_DATA;
    const std::filesystem::path docs = data / QMR_DOCS_DIR_IN_DATA;
    std::error_code error;
    if (!std::filesystem::is_directory(examples, error))
        return ""; // a build: the examples and docs are the source tree's
    return "Installed with qmr-host:\n"
           "  examples       " +
           Bench::Utf8(examples) + " (try: qmr-host run " + Bench::Utf8(examples / "store-and-check.qmr") +
           ")\n"
           "  documentation  " +
           Bench::Utf8(docs) +
           ": README.md, docs/bench.md (the bench), docs/script.md (the script language); man qmr-host\n";
}

} // namespace Cli
