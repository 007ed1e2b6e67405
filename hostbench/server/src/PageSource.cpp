/*
 * Turns the runner's calls for commands into the serving loop: jobs from the queue come in through
 * Next(), their commands go out to the runner, and Report() collects what goes wrong in between.
 * `handed` ties these together: it holds the job, its script step and its failures from HandOut()
 * until the following Next() answers it. Startup commands take the same way without a job.
 */
#include "PageSource.hpp"

#include "WindowJson.hpp"

#include <ostream>

namespace Server {

PageSource::PageSource(UiQueue& queue, PageContext& context, std::vector<Script::Command> startup,
                       std::function<bool()> started, std::ostream* messages)
    : queue(queue), context(context), startup(startup.begin(), startup.end()), started(std::move(started)),
      messages(messages) {}

void PageSource::AnswerHanded() {
    if (!handed)
        return;
    // Moved out first, so `handed` is empty again even if the answer cannot be made.
    Handed done = std::move(*handed);
    handed.reset();
    if (!done.job)
        return;
    try {
        done.job->Answer(done.job->finish(done.outcome));
    } catch (const std::exception& error) {
        done.job->Answer(ErrorReply(500, std::string("the answer could not be made: ") + error.what()));
    }
}

std::optional<Script::Command> PageSource::HandOut(Script::Command command, std::optional<Job> job) {
    // Recorded before it runs, with the modal depth at that moment, so that Report() can mark the
    // step as failed.
    const std::size_t step = context.script.Add(command, ModalDepth());
    handed = Handed{std::move(job), step, {}};
    return command;
}

Reply PageSource::Query(const Job& job) {
    try {
        return job.query();
    } catch (const ApiError& error) {
        return ErrorReply(error);
    } catch (const std::exception& error) {
        return ErrorReply(500, std::string("the request failed: ") + error.what());
    }
}

std::optional<Script::Command> PageSource::Next(const std::string&) {
    // Before the answer is made, so that the state it holds comes with the count of this change.
    queue.CountChange();
    AnswerHanded();
    if (!startup.empty()) {
        Script::Command command = std::move(startup.front());
        startup.pop_front();
        return HandOut(std::move(command), std::nullopt);
    }
    if (!startedCalled) {
        startedCalled = true;
        stopped = !started();
    }
    while (!stopped) {
        std::optional<Job> job = queue.Take();
        if (!job)
            break;
        if (job->query) {
            job->Answer(Query(*job));
            continue;
        }
        try {
            // An action() that throws gives no command: its job is answered below and the loop
            // takes the next one.
            Script::Command command = job->action();
            return HandOut(std::move(command), std::move(job));
        } catch (const ApiError& error) {
            job->Answer(ErrorReply(error));
        } catch (const std::exception& error) {
            job->Answer(ErrorReply(500, std::string("the request failed: ") + error.what()));
        }
    }
    // Stays set, so when the end comes inside a modal dialog, the later Next() calls outside it
    // take no job either.
    stopped = true;
    return std::nullopt;
}

void PageSource::Report(const std::string& message) {
    if (handed) {
        handed->outcome.failures.push_back(message);
        context.script.Failed(handed->step, message);
        // A startup command has no job to carry the failure, so it also counts as unrequested and
        // is printed.
        if (handed->job)
            return;
    }
    ++unrequestedFailures;
    if (messages != nullptr)
        *messages << "qmr-host serve: " << message << std::endl;
}

} // namespace Server
