#include "StoryboardFile.hpp"

#include "CtrlC.hpp"

#include <Bench/Utf8Path.hpp>
#include <Storyboard/Recorder.hpp>

#include <iostream>

namespace Cli {

namespace {

// Gives no line once Ctrl-C was pressed, so that the run ends there and what ran can still be written.
class StopAtCtrlC : public Script::CommandSource {
public:
    explicit StopAtCtrlC(Script::CommandSource& source) : source(source) {}

    std::optional<Script::Command> Next(const std::string& front) override {
        stopped = stopped || CtrlC::Pressed();
        if (stopped)
            return std::nullopt;
        std::optional<Script::Command> command = source.Next(front);
        if (command)
            lastPlace = source.Where(*command);
        return command;
    }
    std::string Where(const Script::Command& command) const override { return source.Where(command); }
    bool StopsAtFailure() const override { return source.StopsAtFailure(); }
    void Report(const std::string& message) override { source.Report(message); }
    std::string WhyEnded() const override { return stopped ? "Ctrl-C ended the run" : source.WhyEnded(); }

    // The run's result as Ctrl-C left it: interrupted, after the last line that ran.
    Script::RunResult Result(Script::RunResult result) const {
        if (!stopped)
            return result;
        result.passed = false;
        result.interrupted = true;
        result.failure = "Ctrl-C interrupted the run" + (lastPlace.empty() ? "" : " after " + lastPlace);
        return result;
    }

private:
    Script::CommandSource& source;
    std::string lastPlace;
    bool stopped = false;
};

} // namespace

// While the storyboard is made, Ctrl-C ends a run at its next line, and the page shows it interrupted.
struct StoryboardFile::Page {
    explicit Page(const SessionOptions& options)
        : page(Storyboard::PageOptions{*options.pictures, options.scale}), ctrlC(CtrlC::Mode::EndAtNextLine) {
    }

    Storyboard::Page page;
    CtrlC ctrlC;
};

StoryboardFile::StoryboardFile(const SessionOptions& options) {
    if (options.pictures)
        page = std::make_unique<Page>(options);
}

StoryboardFile::~StoryboardFile() = default;

Script::RunResult StoryboardFile::Run(Script::Runner& runner, Script::CommandSource& source,
                                      Bench::Transcript& transcript, const std::string& name) {
    if (!page)
        return runner.Run(source);
    StopAtCtrlC stoppable(source);
    Storyboard::Recorder recorder(page->page, name, stoppable, transcript);
    Script::RunResult result = stoppable.Result(runner.Run(recorder));
    recorder.Finish(result);
    return result;
}

void StoryboardFile::Write() const {
    if (page)
        std::cout << "qmr-host: storyboard in " << Bench::Utf8(std::filesystem::absolute(page->page.Write()))
                  << '\n';
}

} // namespace Cli
