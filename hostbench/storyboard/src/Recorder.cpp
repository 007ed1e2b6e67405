#include "Storyboard/Recorder.hpp"

#include "Screen.hpp"

namespace Storyboard {

Recorder::Recorder(Page& page, std::string name, Script::CommandSource& source, Bench::Transcript& transcript)
    : page(page), source(source), transcript(transcript), prefix(page.Reserve(name)) {
    // The prefix was reserved from the name in the initializer list, so the name may be moved only
    // here.
    story.name = std::move(name);
    transcript.AddListener(this);
}

Recorder::~Recorder() {
    if (listening)
        transcript.RemoveListener(this);
}

std::optional<Script::Command> Recorder::Next(const std::string& front) {
    // Must come before the next line is read: the screen still shows the result of the pending
    // segments.
    TakePictureIfChanged();
    std::optional<Script::Command> command = source.Next(front);
    // What follows the last line (the host quitting) goes to a segment of its own, without a line.
    pending.push_back(command ? Segment{++steps, source.Where(*command), command->ToString(), {}}
                              : Segment{});
    return command;
}

void Recorder::Report(const std::string& message) {
    source.Report(message);
    if (!pending.empty())
        pending.back().lines.push_back(Bench::Line{Bench::LineKind::Failure, message});
}

void Recorder::LineAdded(const Bench::Line& line) {
    // Lines may come before the first script line is read; they get a segment with step 0.
    if (pending.empty())
        pending.push_back(Segment{});
    pending.back().lines.push_back(line);
}

void Recorder::TakePictureIfChanged() {
    std::vector<DG::Driver::WindowModel> screen = VisibleWindows();
    // lastScreen starts empty, so a run that begins with no window open takes no picture yet.
    if (screen == lastScreen)
        return;
    lastScreen = screen;
    Frame frame = page.Picture(prefix, steps, std::move(screen));
    frame.ledHere = std::move(pending);
    pending.clear();
    story.frames.push_back(std::move(frame));
}

void Recorder::Finish(const Script::RunResult& result) {
    if (listening)
        transcript.RemoveListener(this);
    listening = false;
    story.passed = result.passed;
    story.interrupted = result.interrupted;
    story.failure = result.failure;
    story.after = std::move(pending);
    pending.clear();
    page.Add(std::move(story));
}

} // namespace Storyboard
