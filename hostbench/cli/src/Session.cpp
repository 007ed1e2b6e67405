#include "Session.hpp"

#include "Shell.hpp"
#include "StoryboardFile.hpp"

#include <Bench/BoundedRead.hpp>
#include <Bench/Error.hpp>
#include <Bench/Host.hpp>
#include <Bench/ProjectFile.hpp>
#include <Bench/Utf8Path.hpp>
#include <Script/Runner.hpp>

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace Cli {

namespace {

// Every session starts from this project: the file's, or the sample's.
Bench::Project StartingProject(const SessionOptions& options) {
    return options.project ? Bench::LoadProjectFile(*options.project) : Bench::SampleProject();
}

// The transcript file, written a line at a time as the host's transcript grows, so that the session holds
// only the lines its checks may still ask for.
class TranscriptFile : public Bench::TranscriptListener {
public:
    explicit TranscriptFile(const std::optional<std::filesystem::path>& path) {
        if (!path)
            return;
        file.open(*path, std::ios::out | std::ios::trunc);
        if (!file)
            throw Bench::Error("cannot write the transcript to " + path->string());
    }

    // Writes what `transcript` holds, then every line as it is added, until the returned object goes.
    [[nodiscard]] auto Follow(Bench::Transcript& transcript) {
        struct Following {
            TranscriptFile* file;
            Bench::Transcript* transcript;
            ~Following() {
                transcript->RemoveListener(file);
                file->file << std::flush;
            }
        };
        if (file.is_open()) {
            for (const Bench::Line& line : transcript.Lines())
                LineAdded(line);
            transcript.AddListener(this);
        }
        return Following{this, &transcript};
    }

    void LineAdded(const Bench::Line& line) override { file << line.Format() << '\n'; }

private:
    std::ofstream file;
};

Script::RunResult Failed(const std::string& failure) {
    return Script::RunResult{false, failure, 0};
}

// One source in a fresh host; `hostLives` hears when the host comes and goes (null).
Script::RunResult RunInFreshHost(Script::CommandSource& source, const std::filesystem::path& baseDirectory,
                                 const SessionOptions& options, TranscriptFile& transcript,
                                 StoryboardFile& storyboard, const std::string& name,
                                 std::ostream* answers = nullptr,
                                 const std::function<void(const Bench::Host*)>& hostLives = {}) {
    Bench::Host host(StartingProject(options));
    Script::RunResult result;
    if (hostLives)
        hostLives(&host);
    {
        const auto following = transcript.Follow(host.GetTranscript());
        Script::RunnerOptions runnerOptions{options.module, baseDirectory,
                                            options.quiet ? nullptr : &std::cout, &std::cout};
        runnerOptions.answers = answers;
        runnerOptions.pictureScale = options.scale;
        runnerOptions.forgetCheckedLines = true;
        Script::Runner runner(host, runnerOptions);
        result = storyboard.Run(runner, source, host.GetTranscript(), name);
    }
    if (hostLives)
        hostLives(nullptr);
    return result;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw Bench::Error(Bench::Utf8(path) +
                           (std::filesystem::exists(path) ? ": cannot read the script" : ": no such file"));
    return Bench::ReadAtMost(file, Script::MaxScriptBytes); // ParseProgram refuses what is more
}

// A script that cannot be read or parsed, or a project file that cannot be loaded, fails like a script.
template <typename Body>
Script::RunResult Guarded(Body body) {
    try {
        return body();
    } catch (const Script::ProgramError& error) {
        return Failed(error.what());
    } catch (const Bench::Error& error) {
        return Failed(error.what());
    } catch (const std::exception& error) {
        return Failed(std::string("qmr-host: ") + error.what());
    }
}

// No line of a script begins with "{": a text that does is a project file given in the place of a script.
void RefuseProjectFile(const std::filesystem::path& file, const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text[first] == '{')
        throw Bench::Error(Bench::Utf8(file) +
                           ": this looks like a project file, not a script; to play a script " +
                           "on this project: qmr-host run SCRIPT --project " + Bench::Utf8(file));
}

Script::RunResult RunScript(const std::filesystem::path& file, const SessionOptions& options,
                            TranscriptFile& transcript, StoryboardFile& storyboard) {
    return Guarded([&] {
        const std::string text = ReadFile(file);
        RefuseProjectFile(file, text);
        Script::ProgramSource source(Script::ParseProgram(text, Bench::Utf8(file)));
        return RunInFreshHost(source, file.parent_path().empty() ? "." : file.parent_path(), options,
                              transcript, storyboard, Bench::Utf8(file.filename()));
    });
}

// "passed  x.qmr: 3 checks held"; a failed script's failure was reported when it happened.
std::string Verdict(const std::filesystem::path& file, const Script::RunResult& result) {
    const std::string checks =
        std::to_string(result.checksHeld) + (result.checksHeld == 1 ? " check held" : " checks held");
    if (result.interrupted)
        return "stopped " + Bench::Utf8(file) + ": " + checks + " before Ctrl-C";
    return (result.passed ? "passed  " : "failed  ") + Bench::Utf8(file) + ": " + checks +
           (result.passed ? "" : " before it failed");
}

// A quiet run of several scripts on a terminal shows which one it plays, on one line that each script
// rewrites and that is gone before anything else is printed.
class Progress {
public:
    Progress(std::size_t total, bool quiet)
        : total(total), shown(quiet && total > 1 && isatty(STDOUT_FILENO)) {}

    void Playing(std::size_t number, const std::filesystem::path& file) {
        if (shown)
            std::cout << "\r\033[K[" << number << "/" << total << "] " << Bench::Utf8(file) << std::flush;
    }

    void Clear() {
        if (shown)
            std::cout << "\r\033[K" << std::flush;
    }

private:
    std::size_t total;
    bool shown;
};

// The exit code of a run ended by Ctrl-C, as shells give a process that SIGINT ended.
constexpr int InterruptedExitCode = 130;

int Report(const Script::RunResult& result) {
    if (!result.failure.empty())
        std::cerr << result.failure << '\n';
    if (result.interrupted)
        return InterruptedExitCode;
    return result.passed ? 0 : 1;
}

} // namespace

int RunScripts(const std::vector<std::filesystem::path>& files, const SessionOptions& options) {
    std::optional<TranscriptFile> transcript;
    std::optional<StoryboardFile> storyboard;
    try {
        transcript.emplace(options.transcriptFile);
        storyboard.emplace(options);
    } catch (const Bench::Error& error) {
        return Report(Failed(error.what()));
    }

    Progress progress(files.size(), options.quiet);
    std::vector<std::string> verdicts;
    std::size_t passed = 0;
    bool interrupted = false;
    for (std::size_t i = 0; i < files.size() && !interrupted; ++i) {
        if (files.size() > 1 && !options.quiet)
            std::cout << "== " << Bench::Utf8(files[i]) << '\n';
        progress.Playing(i + 1, files[i]);
        const Script::RunResult result = RunScript(files[i], options, *transcript, *storyboard);
        progress.Clear();
        passed += Report(result) == 0 ? 1 : 0;
        verdicts.push_back(Verdict(files[i], result));
        interrupted = result.interrupted; // the scripts after it are not played
    }
    for (const std::string& verdict : verdicts)
        std::cout << verdict << '\n';
    if (const Script::RunResult written = Guarded([&] {
            storyboard->Write();
            return Script::RunResult{};
        });
        !written.passed)
        return Report(written);
    if (interrupted)
        return InterruptedExitCode;
    if (files.size() > 1)
        std::cout << "qmr-host: " << passed << " passed, " << files.size() - passed << " failed\n";
    return passed == files.size() ? 0 : 1;
}

int RunDemo(const SessionOptions& options) {
    return Report(Guarded([&] {
        TranscriptFile transcript(options.transcriptFile);
        StoryboardFile storyboard(options);
        Script::ProgramSource source(Script::ParseProgram(DemoScript(), "demo.qmr"));
        Script::RunResult result = RunInFreshHost(source, ".", options, transcript, storyboard, "demo.qmr");
        storyboard.Write();
        return result;
    }));
}

int RunShell(const SessionOptions& options) {
    return Report(Guarded([&] {
        TranscriptFile transcript(options.transcriptFile);
        StoryboardFile storyboard(options);
        ShellSource source;
        Script::RunResult result =
            RunInFreshHost(source, ".", options, transcript, storyboard, "shell", &std::cout,
                           [&](const Bench::Host* host) { source.CompleteFrom(host); });
        storyboard.Write();
        // The shell reported each failure as it happened; what is left is whether there was one.
        result.passed = result.passed && source.FailureCount() == 0;
        return result;
    }));
}

} // namespace Cli
