#include "StoryboardFile.hpp"

#include <Bench/Utf8Path.hpp>
#include <Storyboard/Recorder.hpp>

#include <iostream>

namespace Cli {

struct StoryboardFile::Page {
    Storyboard::Page page;
};

StoryboardFile::StoryboardFile(const SessionOptions& options) {
    if (options.pictures)
        page = std::make_unique<Page>(
            Page{Storyboard::Page(Storyboard::PageOptions{*options.pictures, options.scale})});
}

StoryboardFile::~StoryboardFile() = default;

Script::RunResult StoryboardFile::Run(Script::Runner& runner, Script::CommandSource& source,
                                      Bench::Transcript& transcript, const std::string& name) {
    if (!page)
        return runner.Run(source);
    Storyboard::Recorder recorder(page->page, name, source, transcript);
    Script::RunResult result = runner.Run(recorder);
    recorder.Finish(result);
    return result;
}

void StoryboardFile::Write() const {
    if (page)
        std::cout << "qmr-host: storyboard in " << Bench::Utf8(std::filesystem::absolute(page->page.Write()))
                  << '\n';
}

} // namespace Cli
