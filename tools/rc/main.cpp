// qmr-rc: compiles resource sources into the resource image that a module carries.
//
//   qmr-rc -o Quillmere.qmrres [--depfile Quillmere.qmrres.d] Quillmere.grc ...
//
// A fault in a source stops the run with "file:line: what is wrong" on stderr and exit code 1; the output
// file (and the dependency file) are then not written, and an old one is removed.

#include "OutputFiles.hpp"
#include "SourceCompiler.hpp"
#include "SourceError.hpp"

#include <RS/ResourceImage.hpp>

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

struct Options {
    std::string output;
    std::string dependencyFile;
    std::vector<std::string> sources;
};

int Compile(const Options& options) {
    try {
        const rc::CompiledSources compiled = rc::CompileSources(options.sources);
        rc::WriteFileAtomically(options.output, RS::WriteResourceImage(compiled.entries));
        if (!options.dependencyFile.empty()) {
            rc::WriteDependencyFile(options.dependencyFile, options.output, compiled.inputs);
        }
        return 0;
    } catch (const rc::SourceError& fault) {
        std::cerr << fault.Where() << ": " << fault.what() << "\n";
    } catch (const std::exception& fault) {
        std::cerr << "qmr-rc: " << fault.what() << "\n";
    }
    rc::RemoveIfPresent(options.output);
    if (!options.dependencyFile.empty()) {
        rc::RemoveIfPresent(options.dependencyFile);
    }
    return 1;
}

} // namespace

// Compile catches what a source can cause; what still escapes is a fault of the option table or an exhausted
// memory, and ends the process with the exception's message.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    CLI::App app("Compiles resource sources into a module's resource image.", "qmr-rc");
    // Paths start with "/" on POSIX systems, also when a Windows build of the compiler runs there.
    app.allow_windows_style_options(false);
    Options options;
    app.add_option("-o,--output", options.output, "the resource image to write")->required();
    app.add_option("--depfile", options.dependencyFile, "a make-style file listing every input read");
    app.add_option("sources", options.sources, "resource sources (.grc), compiled in this order")->required();
    CLI11_PARSE(app, argc, argv);
    return Compile(options);
}
