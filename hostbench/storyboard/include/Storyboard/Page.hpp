// A storyboard's folder: the pictures of each run, numbered by step, and index.html, one self-contained page
// (the pictures embedded) that shows them in order with the lines that led to each. A failed run's page says
// so first.
//
// Threads: any one thread.
#pragma once

#include "Storyboard/Story.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace Storyboard {

struct PageOptions {
    std::filesystem::path folder;
    double scale = 2.0; // pixels per dialog unit
};

class Page {
public:
    // Creates the folder if needed; throws Bench::Error when it cannot.
    explicit Page(PageOptions options);

    // The file name prefix for the pictures of a story named `name` ("demo.qmr": "demo"), unique in the page.
    std::string Reserve(const std::string& name);
    // Draws the screen and writes its PNG as `<prefix>-<step>.png` (step in three digits or more); throws
    // Bench::Error when it cannot.
    Frame Picture(const std::string& prefix, std::size_t step,
                  std::vector<DG::Driver::WindowModel> windows) const;

    void Add(Story story) { stories.push_back(std::move(story)); }
    const std::vector<Story>& Stories() const { return stories; }

    // Writes index.html and returns its path; throws Bench::Error when it cannot.
    std::filesystem::path Write() const;

private:
    PageOptions options;
    std::vector<Story> stories;
    std::vector<std::string> prefixes;
};

} // namespace Storyboard
