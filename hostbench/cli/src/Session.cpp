#include "Session.hpp"

#include "Shell.hpp"

#include <Bench/Error.hpp>
#include <Bench/Host.hpp>
#include <Bench/ProjectFile.hpp>
#include <Script/Runner.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

namespace Cli {

namespace {

// Every session starts from this project: the file's, or the sample's.
Bench::Project StartingProject(const SessionOptions& options) {
    return options.project ? Bench::LoadProjectFile(*options.project) : Bench::SampleProject();
}

class TranscriptFile {
public:
    explicit TranscriptFile(const std::optional<std::filesystem::path>& path) {
        if (!path)
            return;
        file.open(*path, std::ios::out | std::ios::trunc);
        if (!file)
            throw Bench::Error("cannot write the transcript to " + path->string());
    }

    void Append(const Bench::Transcript& transcript) {
        if (file.is_open())
            file << transcript.Text() << std::flush;
    }

private:
    std::ofstream file;
};

// One source in a fresh host; the failure, if any, goes to standard error.
bool RunInFreshHost(Script::CommandSource& source, const std::filesystem::path& baseDirectory,
                    const SessionOptions& options, TranscriptFile& transcript) {
    Bench::Host host(StartingProject(options));
    Script::RunResult result;
    {
        Script::Runner runner(host, Script::RunnerOptions{options.module, baseDirectory,
                                                          options.quiet ? nullptr : &std::cout, &std::cout});
        result = runner.Run(source);
    }
    transcript.Append(host.GetTranscript());
    if (!result.passed)
        std::cerr << result.failure << '\n';
    return result.passed;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Bench::Error("cannot read the script " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool RunScript(const std::filesystem::path& file, const SessionOptions& options, TranscriptFile& transcript) {
    Script::ProgramSource source(Script::ParseProgram(ReadFile(file), file.string()));
    return RunInFreshHost(source, file.parent_path().empty() ? "." : file.parent_path(), options, transcript);
}

// A script that cannot be read or parsed, or a project file that cannot be loaded, fails like a script.
template <typename Body>
bool Guarded(Body body) {
    try {
        return body();
    } catch (const Script::ProgramError& error) {
        std::cerr << error.what() << '\n';
    } catch (const Bench::Error& error) {
        std::cerr << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "qmr-host: " << error.what() << '\n';
    }
    return false;
}

} // namespace

int RunScripts(const std::vector<std::filesystem::path>& files, const SessionOptions& options) {
    std::size_t passed = 0;
    const bool guardedOpen = Guarded([&] {
        TranscriptFile transcript(options.transcriptFile);
        for (const std::filesystem::path& file : files) {
            if (files.size() > 1 && !options.quiet)
                std::cout << "== " << file.string() << '\n';
            if (Guarded([&] { return RunScript(file, options, transcript); }))
                ++passed;
        }
        return true;
    });
    if (files.size() > 1)
        std::cout << "qmr-host: " << passed << " of " << files.size() << " scripts passed\n";
    return guardedOpen && passed == files.size() ? 0 : 1;
}

int RunDemo(const SessionOptions& options) {
    const bool passed = Guarded([&] {
        TranscriptFile transcript(options.transcriptFile);
        Script::ProgramSource source(Script::ParseProgram(DemoScript(), "demo.qmr"));
        return RunInFreshHost(source, ".", options, transcript);
    });
    return passed ? 0 : 1;
}

int RunShell(const SessionOptions& options) {
    const bool passed = Guarded([&] {
        TranscriptFile transcript(options.transcriptFile);
        ShellSource source;
        RunInFreshHost(source, ".", options, transcript);
        return source.FailureCount() == 0;
    });
    return passed ? 0 : 1;
}

} // namespace Cli
