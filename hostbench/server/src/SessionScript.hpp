// The session as a script: every line the page had played, indented by the modal windows it was played in,
// and at the end `expect` lines for the state reached, so that `qmr-host run` replays the session and checks
// that it ends the same way.
#pragma once

#include <Bench/Host.hpp>
#include <Script/Command.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace Server {

class SessionScript {
public:
    // `opening` are the lines that put the replaying host where this session began (the project it opens).
    explicit SessionScript(std::vector<std::string> opening);

    // A command the runner is about to play, `depth` modal windows deep; returns its step number.
    std::size_t Add(const Script::Command& command, int depth);
    // The step failed: the script keeps it as a comment with the reason, since the replay must not do it.
    void Failed(std::size_t step, const std::string& reason);
    std::size_t Size() const { return steps.size(); }

    // The whole script, with checks of the state the host is in now: the current combination, every layer,
    // every combination (and the stored states of those named in `written`), the menus' flags and the
    // palettes. Call it while no modal window waits: a replay would end there with the window open.
    std::string Text(const Bench::Host& host, const std::vector<std::string>& written) const;

private:
    struct Step {
        std::string line;
        int depth = 0;
        std::string failure; // empty: done
    };

    std::vector<std::string> opening;
    std::vector<Step> steps;
};

} // namespace Server
