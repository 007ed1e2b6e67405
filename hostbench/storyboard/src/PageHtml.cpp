// index.html: the stories one after the other, a failed one announced first.
#include "Storyboard/Page.hpp"

#include "Html.hpp"

#include <Bench/Error.hpp>
#include <Bench/Quoted.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace Storyboard {

namespace {

// The class names here are the ones the functions below write out, so a rename has to be made in
// both places. The automatic height keeps a picture's proportions when max-width narrows it.
constexpr const char* Style = R"(
body { font-family: "DejaVu Sans", sans-serif; margin: 2em auto; max-width: 1100px; color: #1e1e1e; }
h1 { font-size: 1.4em; } h2 { font-size: 1.2em; border-bottom: 1px solid #ccc; padding-bottom: .2em; }
.verdict { padding: .6em 1em; border-radius: 4px; margin: .4em 0; }
.verdict.failed { background: #fde2e0; border: 1px solid #d63a31; }
.verdict.passed { background: #e3f4e1; border: 1px solid #3c8a3a; }
.step { margin: .6em 0 0; font-family: "DejaVu Sans Mono", monospace; font-size: .85em; }
.step .where { color: #777; margin-right: .6em; }
.step.failing { color: #b1241b; font-weight: bold; }
.story { margin: .8em 0 .2em; font-style: italic; }
pre { margin: .2em 0 0 1.5em; font-size: .8em; color: #444; white-space: pre-wrap; }
figure { margin: .8em 0 1.6em; } figcaption { font-size: .85em; color: #555; margin-bottom: .3em; }
img { max-width: 100%; height: auto; border: 0; }
)";

// Serves both the figure's id and the link in the verdict, so the two match. The first story's
// frame at step 12 gives "s1-12"; the story number keeps equal steps of different stories apart.
std::string Anchor(std::size_t story, const Frame& frame) {
    return "s" + std::to_string(story + 1) + "-" + std::to_string(frame.step);
}

// Plain text, with the titles not yet escaped for HTML: WriteStory escapes the whole list, for the
// caption and for the alt attribute.
std::string WindowList(const Frame& frame) {
    if (frame.windows.empty())
        return "no window open";
    std::string list;
    for (const DG::Driver::WindowModel& window : frame.windows) {
        if (!list.empty())
            list += ", ";
        list += std::string(DG::Driver::KindName(window.kind)) + " " + std::to_string(window.id) + " " +
                Bench::Quoted(window.title);
    }
    return list;
}

std::string Place(const Segment& segment) {
    return segment.where.empty() ? "step " + std::to_string(segment.step) : segment.where;
}

// The failure names its place first ("demo.qmr:12: ..."): the segment of that place failed.
bool Failed(const Story& story, const Segment& segment) {
    // The colon ends the place, so a failure at "demo.qmr:12" does not also mark the segment of
    // "demo.qmr:1". A typed line has no place and is not marked.
    return !story.passed && !segment.where.empty() && story.failure.rfind(segment.where + ":", 0) == 0;
}

bool IsNarration(const Segment& segment) {
    return segment.command.rfind("say ", 0) == 0;
}

void WriteLines(std::ostream& out, const std::vector<Bench::Line>& lines) {
    // Neighbouring transcript lines share one pre block, and narration closes it. Two ordinary
    // lines, a narration and another ordinary line give a block of two, a paragraph and a second
    // block.
    bool inBlock = false;
    for (const Bench::Line& line : lines) {
        const bool narration = line.kind == Bench::LineKind::Narration;
        // Skipped before inBlock is looked at, so an empty narration line does not split an open
        // block.
        if (narration && line.text.empty())
            continue; // a blank line of the story: the paragraphs already stand apart
        if (inBlock && narration)
            out << "</pre>\n";
        if (!inBlock && !narration)
            out << "<pre>";
        inBlock = !narration;
        if (narration)
            out << "<p class=\"story\">" << HtmlEscaped(line.text) << "</p>\n";
        else
            out << HtmlEscaped(line.Format()) << "\n";
    }
    if (inBlock)
        out << "</pre>\n";
}

// Each line of the script with what it wrote; a narration line is its story text alone.
void WriteSegments(std::ostream& out, const Story& story, const std::vector<Segment>& segments) {
    for (const Segment& segment : segments) {
        // Step 0 belongs to no script line, as those count from 1; it holds what was written while
        // the run ended and is left out when that is nothing.
        if (segment.step == 0 && segment.lines.empty())
            continue;
        // A narration line that failed is still shown as a step, or the failing line could not be
        // seen.
        if (!IsNarration(segment) || Failed(story, segment)) {
            out << "<div class=\"step" << (Failed(story, segment) ? " failing" : "") << "\">";
            if (segment.step == 0)
                out << "the run ends";
            else
                out << "<span class=\"where\">" << HtmlEscaped(Place(segment)) << "</span>"
                    << HtmlEscaped(segment.command);
            out << "</div>\n";
        }
        WriteLines(out, segment.lines);
    }
}

void WriteVerdicts(std::ostream& out, const std::vector<Story>& stories) {
    // Failed stories come first, in a pass of their own. The index is needed for the anchor, which
    // must be the one WriteStory gives the figure.
    for (std::size_t i = 0; i < stories.size(); ++i) {
        const Story& story = stories[i];
        if (story.passed)
            continue;
        out << "<p class=\"verdict failed\"><strong>" << HtmlEscaped(story.name)
            << (story.interrupted ? " was interrupted" : " failed")
            << "</strong>: " << HtmlEscaped(story.failure)
            << (story.interrupted ? ". The storyboard ends where it stopped"
                                  : ". The storyboard ends at the failing line");
        // A story that failed before its first picture has no figure to link to.
        if (!story.frames.empty())
            out << " (<a href=\"#" << Anchor(i, story.frames.back()) << "\">the last picture</a>)";
        out << ".</p>\n";
    }
    for (const Story& story : stories) {
        if (story.passed)
            out << "<p class=\"verdict passed\"><strong>" << HtmlEscaped(story.name)
                << " passed</strong>: " << story.frames.size()
                << (story.frames.size() == 1 ? " picture" : " pictures") << ".</p>\n";
    }
}

// The pictures are shown at no more than 1.5 CSS pixels a dialog unit, however finely they were drawn.
void WriteStory(std::ostream& out, const Story& story, std::size_t index, double scale) {
    // At scale 2.0 the factor is 0.75, so a PNG 800 pixels wide is shown at 600. At scale 1.0 the
    // minimum holds it at 1.0, so a picture is not enlarged.
    const double displayScale = std::min(1.0, 1.5 / scale);
    out << "<section>\n<h2>" << HtmlEscaped(story.name) << "</h2>\n";
    for (const Frame& frame : story.frames) {
        WriteSegments(out, story, frame.ledHere);
        const std::string windows = WindowList(frame);
        out << "<figure id=\"" << Anchor(index, frame) << "\"><figcaption>Step " << frame.step;
        // The place is added only if the last segment is the very step the frame was taken after;
        // otherwise the step number stands alone.
        if (!frame.ledHere.empty() && frame.ledHere.back().step == frame.step)
            out << " (" << HtmlEscaped(Place(frame.ledHere.back())) << ")";
        // The PNG is embedded at its full size; only the width attribute shrinks it, cut to whole
        // pixels.
        out << ": " << HtmlEscaped(windows) << " &middot; " << HtmlEscaped(frame.file) << "</figcaption>\n"
            << "<img width=\"" << int(frame.width * displayScale) << "\" alt=\"" << HtmlEscaped(windows)
            << "\" src=\"data:image/png;base64," << Base64(frame.png) << "\">\n</figure>\n";
    }
    // These steps led to no further picture, so they follow the last figure.
    WriteSegments(out, story, story.after);
    if (!story.passed)
        out << "<p class=\"verdict failed\">The run stopped here: " << HtmlEscaped(story.failure) << "</p>\n";
    out << "</section>\n";
}

} // namespace

std::filesystem::path Page::Write() const {
    // Composed in memory first, so an exception on the way leaves an existing index.html as it
    // was; opening the file below truncates it.
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>Storyboard";
    if (stories.size() == 1)
        page << ": " << HtmlEscaped(stories.front().name);
    page << "</title>\n<style>" << Style << "</style>\n</head>\n<body>\n<h1>Storyboard</h1>\n";
    WriteVerdicts(page, stories);
    for (std::size_t i = 0; i < stories.size(); ++i)
        WriteStory(page, stories[i], i, options.scale);
    page << "</body>\n</html>\n";

    std::filesystem::path file = options.folder / "index.html";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << page.str();
    // Closed before the test, because buffered output may fail only when it is flushed. The same
    // test catches a file that could not be opened.
    out.close();
    if (!out)
        throw Bench::Error("cannot write " + file.string());
    return file;
}

} // namespace Storyboard
