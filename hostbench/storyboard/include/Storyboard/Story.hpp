// What a storyboard holds of one run: the pictures of the screen in order, and between them the script's
// lines and the transcript lines that led there.
#pragma once

#include <Bench/Transcript.hpp>
#include <DG/WindowModel.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Storyboard {

// One line of the script and the transcript lines written while it ran (before the next line was read).
struct Segment {
    std::size_t step = 0;           // the line's number in the run: 1 for the first line read
    std::string where;              // "demo.qmr:12"; "" for a typed line
    std::string command;            // the line in its canonical form: click "Speichern"
    std::vector<Bench::Line> lines; // the transcript lines it wrote
};

// The screen after a step that opened, closed or visibly changed a window.
struct Frame {
    std::size_t step = 0;                         // the step after which the screen looked like this
    std::vector<Segment> ledHere;                 // the steps since the previous frame
    std::vector<DG::Driver::WindowModel> windows; // on screen, back to front
    std::string file;                             // the PNG's name in the storyboard's folder
    std::vector<std::uint8_t> png;
    int width = 0; // the PNG's size in pixels
    int height = 0;
};

struct Story {
    std::string name; // the script's file name, "demo.qmr", "shell"
    std::vector<Frame> frames;
    std::vector<Segment> after; // the steps after the last frame, and what the host did as the run ended
    bool passed = true;
    bool interrupted = false; // ended early by the user (Ctrl-C): not passed, though nothing failed
    std::string failure;      // the run's first failure, with its place, or how it was interrupted
};

} // namespace Storyboard
