/*
 * Prepares the storyboard's folder, hands out file name prefixes and writes one PNG per picture. A
 * caller reserves a prefix once per story and passes it to Picture with each step; the returned
 * frame holds the PNG bytes as well.
 */
#include "Storyboard/Page.hpp"

#include <Bench/Error.hpp>
#include <DG/Picture.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace Storyboard {

namespace {

// The characters a file name of the page may hold; the others become "-".
std::string FileNamePart(const std::string& name) {
    // The folder and the last extension go. The test below works byte by byte, so a UTF-8 "ö"
    // turns into two dashes.
    std::string part = std::filesystem::path(name).stem().string();
    for (char& c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain)
            c = '-';
    }
    return part.empty() ? "run" : part;
}

std::string StepNumber(std::size_t step) {
    char text[24];
    // Pads to three digits and lets longer numbers grow: 7 gives "007", 1234 gives "1234".
    std::snprintf(text, sizeof text, "%03zu", step);
    return text;
}

} // namespace

Page::Page(PageOptions options) : options(std::move(options)) {
    std::error_code error;
    // The parameter hides the member and has been moved from, hence this->options throughout the
    // body.
    std::filesystem::create_directories(this->options.folder, error);
    if (error || !std::filesystem::is_directory(this->options.folder))
        throw Bench::Error("cannot write the storyboard into " + this->options.folder.string() + ": " +
                           (error ? error.message() : "it is not a folder"));
}

std::string Page::Reserve(const std::string& name) {
    const std::string base = FileNamePart(name);
    std::string prefix = base;
    // A second "demo" becomes "demo-2", a third "demo-3".
    for (int n = 2; std::find(prefixes.begin(), prefixes.end(), prefix) != prefixes.end(); ++n)
        prefix = base + "-" + std::to_string(n);
    prefixes.push_back(prefix);
    return prefix;
}

Frame Page::Picture(const std::string& prefix, std::size_t step,
                    std::vector<DG::Driver::WindowModel> windows) const {
    Frame frame;
    frame.step = step;
    frame.file = prefix + "-" + StepNumber(step) + ".png";
    try {
        const DG::Driver::Picture picture = DG::Driver::DrawScreen(windows, {options.scale});
        frame.png = DG::Driver::ToPng(picture);
        frame.width = picture.width;
        frame.height = picture.height;
    } catch (const DG::Driver::PictureError& error) {
        throw Bench::Error(std::string("cannot draw the storyboard: ") + error.what());
    }
    std::ofstream out(options.folder / frame.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(frame.png.data()), std::streamsize(frame.png.size()));
    // Closing flushes the buffered bytes, so the test below also catches a write that fails only
    // at the end.
    out.close();
    if (!out)
        throw Bench::Error("cannot write " + (options.folder / frame.file).string());
    frame.windows = std::move(windows);
    return frame;
}

} // namespace Storyboard
