// qmr-host shell in a build without line editing: the command answers with the reason.
#include "Shell.hpp"

#include <Bench/Error.hpp>
#include <Bench/NotInThisBuild.hpp>

namespace Cli {

ShellSource::ShellSource() : interactive(false) {
    throw Bench::Error("qmr-host shell: " + Bench::NotInThisBuild(QMR_LINE_EDITING_MISSING));
}

std::optional<Script::Command> ShellSource::Next(const std::string&) {
    return std::nullopt;
}

void ShellSource::Report(const std::string&) {}

} // namespace Cli
