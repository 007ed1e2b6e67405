// Running scripts, the demo and the shell, each in a fresh bench host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Cli {

struct SessionOptions {
    std::filesystem::path module;                 // what a bare `load` loads
    std::optional<std::filesystem::path> project; // a project file; the sample project when not given
    bool quiet = false;                           // no live transcript
    std::optional<std::filesystem::path> transcriptFile;
    std::optional<std::filesystem::path> pictures; // the storyboard's folder; none: no storyboard
    double scale = 2.0;                            // pixels per dialog unit of pictures and storyboard
};

// Each exit code: 0 when everything passed, 1 when something failed.
int RunScripts(const std::vector<std::filesystem::path>& files, const SessionOptions& options);
int RunDemo(const SessionOptions& options);
int RunShell(const SessionOptions& options);

// Quillmere.apx next to the running executable (the build), else in the installed library folder
// (bin/../lib/quillmere).
std::filesystem::path DefaultModulePath();

// For --help: where the examples and the documentation of an installed qmr-host are; "" in a build.
std::string InstalledFilesNote();

// The demo's script text (examples/demo.qmr, built in).
const char* DemoScript();

} // namespace Cli
