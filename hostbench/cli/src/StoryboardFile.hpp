// The storyboard of a session's runs, when --pictures asks for one: a picture each time a window opens,
// closes or changes, and the page that shows them with the transcript (hostbench/storyboard). Without it
// nothing is written. A build without pictures refuses --pictures.
#pragma once

#include "Session.hpp"

#include <Bench/Transcript.hpp>
#include <Script/Runner.hpp>

#include <memory>
#include <string>

namespace Cli {

class StoryboardFile {
public:
    // Throws Bench::Error when the build cannot draw the storyboard asked for.
    explicit StoryboardFile(const SessionOptions& options);
    ~StoryboardFile();
    StoryboardFile(const StoryboardFile&) = delete;
    StoryboardFile& operator=(const StoryboardFile&) = delete;

    // Runs `source`, recording the storyboard's frames when there is one.
    Script::RunResult Run(Script::Runner& runner, Script::CommandSource& source,
                          Bench::Transcript& transcript, const std::string& name);
    // Writes the page and says where it is.
    void Write() const;

private:
    struct Page;
    std::unique_ptr<Page> page;
};

} // namespace Cli
