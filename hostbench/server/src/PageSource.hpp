// The runner's command source on the host's user-interface thread: the page's requests, one at a time.
//
// The runner asks for the next command whenever the user may act: at the top, and inside every modal dialog
// and alert that waits. Each time, the request handed out before is answered first (with the state it led
// to, a dialog it opened included); then requests that only read are answered until one that acts comes,
// whose command is handed to the runner. So a request never runs the module itself, and a waiting dialog
// takes its next step from the page.
#pragma once

#include "PageContext.hpp"
#include "UiQueue.hpp"

#include <Script/Runner.hpp>

#include <deque>
#include <functional>
#include <iosfwd>
#include <optional>

namespace Server {

class PageSource : public Script::CommandSource {
public:
    // `startup` runs first (loading the module); then `started` is called once and says whether the session
    // may go on (false stops it). Failures no request caused go to `messages`.
    PageSource(UiQueue& queue, PageContext& context, std::vector<Script::Command> startup,
               std::function<bool()> started, std::ostream* messages);

    std::optional<Script::Command> Next(const std::string& front) override;
    std::string Where(const Script::Command&) const override { return ""; }
    bool StopsAtFailure() const override { return false; }
    void Report(const std::string& message) override;

    // Failures that no request caused: at the start and at the quit.
    std::size_t UnrequestedFailures() const { return unrequestedFailures; }

private:
    struct Handed {
        std::optional<Job> job; // none for a startup command
        std::size_t step = 0;
        ActionOutcome outcome;
    };

    void AnswerHanded();
    std::optional<Script::Command> HandOut(Script::Command command, std::optional<Job> job);
    Reply Query(const Job& job);

    UiQueue& queue;
    PageContext& context;
    std::deque<Script::Command> startup;
    std::function<bool()> started;
    bool startedCalled = false;
    bool stopped = false;
    std::optional<Handed> handed;
    std::ostream* messages;
    std::size_t unrequestedFailures = 0;
};

} // namespace Server
