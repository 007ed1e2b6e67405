#include "Session.hpp"

#include <Bench/ProgramStart.hpp>

#include <system_error>

namespace Cli {

std::filesystem::path DefaultModulePath() {
    const std::optional<std::filesystem::path> executable = Bench::ProgramFile();
    if (!executable)
        return "Quillmere.apx";
    // The build puts the module beside qmr-host; an installation puts it into the bench's own library folder.
    const std::filesystem::path beside = executable->parent_path() / "Quillmere.apx";
    const std::filesystem::path installed =
        (executable->parent_path() / QMR_MODULE_DIR_FROM_BIN / "Quillmere.apx").lexically_normal();
    std::error_code error;
    return !std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error) ? installed
                                                                                                : beside;
}

} // namespace Cli
