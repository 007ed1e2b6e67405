// The storyboard in a build without pictures: --pictures is refused with the reason, and runs go on without.
#include "StoryboardFile.hpp"

#include <Bench/Error.hpp>
#include <Bench/NotInThisBuild.hpp>

namespace Cli {

struct StoryboardFile::Page {};

StoryboardFile::StoryboardFile(const SessionOptions& options) {
    if (options.pictures)
        throw Bench::Error("qmr-host: --pictures: " + Bench::NotInThisBuild(QMR_PICTURES_MISSING));
}

StoryboardFile::~StoryboardFile() = default;

Script::RunResult StoryboardFile::Run(Script::Runner& runner, Script::CommandSource& source,
                                      Bench::Transcript&, const std::string&) {
    return runner.Run(source);
}

void StoryboardFile::Write() const {}

} // namespace Cli
