// Records the storyboard of one run: it stands between the runner and the run's command source, so it sees
// every moment the user could look at the screen, which is when the next line is read (the previous one has
// done all it does, or a modal window waits for the user).
//
// Threads: the host's user-interface thread, like the runner.
#pragma once

#include "Storyboard/Page.hpp"
#include "Storyboard/Story.hpp"

#include <Bench/Transcript.hpp>
#include <Script/Runner.hpp>

namespace Storyboard {

class Recorder : public Script::CommandSource, public Bench::TranscriptListener {
public:
    // Lines come from `source`; the transcript is heard until Finish. Both must outlive the recorder.
    Recorder(Page& page, std::string name, Script::CommandSource& source, Bench::Transcript& transcript);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Takes a picture of the screen when it differs from the last one, then reads the next line.
    std::optional<Script::Command> Next(const std::string& front) override;
    std::string Where(const Script::Command& command) const override { return source.Where(command); }
    bool StopsAtFailure() const override { return source.StopsAtFailure(); }
    void Report(const std::string& message) override;
    std::string WhyEnded() const override { return source.WhyEnded(); }

    void LineAdded(const Bench::Line& line) override;

    // Ends the story with the run's result and gives it to the page. The storyboard of a failed run ends at
    // the line that failed: no picture is taken after it.
    void Finish(const Script::RunResult& result);

private:
    void TakePictureIfChanged();

    Page& page;
    Script::CommandSource& source;
    Bench::Transcript& transcript;
    Story story;
    std::string prefix;           // of the pictures' file names
    std::vector<Segment> pending; // the steps since the last frame
    std::vector<DG::Driver::WindowModel> lastScreen;
    std::size_t steps = 0;
    bool listening = true;
};

} // namespace Storyboard
