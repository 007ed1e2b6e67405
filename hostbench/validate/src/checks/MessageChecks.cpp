// Events and messages: every project-event value and every palette message, the known ones and others, alone
// and in a random order.
#include "CheckGroups.hpp"
#include "Steps.hpp"

#include <Bench/Events.hpp>
#include <Bench/ProjectFile.hpp>

#include <cstdio>
#include <limits>
#include <random>

namespace Validate {

namespace {

// Both checks look up the length of their random part here by the check level. The first part,
// which sends each value once, is the same at every level.
constexpr PerLevel<int> RandomCounts{{20, 40, 60, 100, 150, 200, 250, 300, 350, 400}};

// The named events first, then every other single bit, then values that are no single event.
std::vector<API_NotifyEventID> EventValues() {
    std::vector<API_NotifyEventID> values;
    for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
        values.push_back(event.value);
    // Walks 0x1 up to 0x80000000. A bit that has a name is already in the list from the loop
    // above, so the null test keeps it from being added twice.
    for (int bit = 0; bit < 32; ++bit) {
        const API_NotifyEventID value = API_NotifyEventID{1} << bit;
        if (Bench::ProjectEventName(value) == nullptr)
            values.push_back(value);
    }
    // No bit, the two lowest bits, eight bits at once (0 to 2, 5 to 7, 18 and 19), and all 32.
    // These four are pushed unconditionally, so the list is never empty and the random part can
    // take a remainder by its size.
    for (const API_NotifyEventID value : {0x0u, 0x3u, 0x000C00E7u, 0xFFFFFFFFu})
        values.push_back(value);
    return values;
}

std::optional<std::string> SendEvent(CheckContext& context, Bench::Host& host, API_NotifyEventID event) {
    // The body gives no verdict of its own: a failure can only come from what RunStep finds around
    // the call. The event's text goes into the step name, so a failure can be traced to its value.
    return RunStep(context, host, "event " + Bench::FormatProjectEvent(event),
                   [&]() -> std::optional<std::string> {
                       host.SendEvent(event, 0, true);
                       return std::nullopt;
                   });
}

// One host takes all the events, so whatever state an event leaves in the module is there for the
// next one. The first failure ends the check; a module that doesn't load is reported through
// NotLoadedAsBefore instead of FailedAt.
Outcome ProjectEvents(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    if (const auto why = LoadCleanly(context, *host))
        return NotLoadedAsBefore(*why);
    // Built from *host and declared after it: locals are destroyed in reverse order, so the closer
    // goes first on every return path below.
    const WindowCloser closer(*host);
    const std::vector<API_NotifyEventID> values = EventValues();
    for (const API_NotifyEventID event : values)
        if (const auto failure = SendEvent(context, *host, event))
            return FailedAt(context, *failure);
    // The standard fixes the sequence mt19937_64 gives for a seed, and the plain remainder adds
    // nothing that varies by library, as uniform_int_distribution would. The same seed, level and
    // value list therefore replay the same order.
    std::mt19937_64 random(context.GetSettings().seed);
    const int count = RandomCounts.At(context.Level());
    for (int i = 0; i < count; ++i) {
        // Draws with replacement, so a value can come up several times, even in a row, and others
        // not at all.
        const API_NotifyEventID event = values[random() % values.size()];
        if (const auto failure = SendEvent(context, *host, event))
            return FailedAt(context, *failure + " (event " + std::to_string(i + 1) + " of the random order)");
    }
    return Outcome::Pass(std::to_string(values.size()) + " event values alone (mask " +
                         Hex32(host->EventMask()) + "), then " + std::to_string(count) +
                         " in a random order");
}

// The two ids are equal in an ordinary message; they differ only where a wrong reference id is
// being tried.
struct Message {
    Int32 window;      // the registered window it goes to
    Int32 referenceId; // what the host passes as the reference id
    API_PaletteMessageID code;
};

std::vector<Message> MessagesFor(const std::vector<Bench::ModelessWindow>& windows) {
    std::vector<Message> messages;
    // The direct neighbours of the range 1 to 7, then values further out, a negative one and both
    // ends of Int32.
    const API_PaletteMessageID others[] = {
        0, 8, 9, 100, -1, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max()};
    for (const Bench::ModelessWindow& window : windows) {
        for (API_PaletteMessageID code = 1; code <= 7; ++code)
            messages.push_back(Message{window.referenceId, window.referenceId, code});
        for (const API_PaletteMessageID code : others)
            messages.push_back(Message{window.referenceId, window.referenceId, code});
        // A reference id the module did not register: what a host confused about its windows sends.
        Int32 wrong = window.referenceId ^ 0x5A5A5A5A;
        // XOR with a nonzero constant always changes the number, so `wrong` never equals the
        // window's own id: 1 becomes 0x5A5A5A5B. Each window thus gets 7 + 7 + 7 = 21 messages,
        // and two windows make 42.
        for (API_PaletteMessageID code = 1; code <= 7; ++code)
            messages.push_back(Message{window.referenceId, wrong, code});
    }
    return messages;
}

std::optional<std::string> Send(CheckContext& context, Bench::Host& host, const Message& message) {
    const std::string what = "palette message " + std::to_string(message.code) + " with reference id " +
                             std::to_string(message.referenceId);
    return RunStep(context, host, what, [&]() -> std::optional<std::string> {
        const Bench::PaletteMessageResult result =
            host.SendPaletteMessage(message.code, message.window, message.referenceId);
        // Message 7 asks whether the window is visible: the host reads the answer from the byte.
        const bool asked = message.code == 7 && message.referenceId == message.window;
        // An untouched byte fails even if it happens to hold 0 or 1, and so does a written value
        // such as 255. Under a wrong reference id `asked` is false, so message 7 then only has to
        // get through RunStep.
        if (asked && (!result.resultByteWritten || result.resultByte > 1))
            return "message 7 left the result byte " + std::to_string(static_cast<int>(result.resultByte)) +
                   "; the host reads 1 for visible, 0 for hidden";
        return std::nullopt;
    });
}

Outcome PaletteMessages(CheckContext& context) {
    const auto host = context.MakeHost(Bench::SampleProject());
    if (const auto why = LoadCleanly(context, *host))
        return NotLoadedAsBefore(*why);
    // Without a window the message list would be empty, and the remainder by its size in the
    // random part would divide by zero.
    if (host->ModelessWindows().empty())
        return Outcome::Skip("the module registers no modeless window");
    const WindowCloser closer(*host);
    // The messages hold copies of the ids, so the list stays as it is even if the module's windows
    // change while messages are being handled.
    const std::vector<Message> messages = MessagesFor(host->ModelessWindows());
    for (const Message& message : messages)
        if (const auto failure = Send(context, *host, message))
            return FailedAt(context, *failure);
    std::mt19937_64 random(context.GetSettings().seed);
    const int count = RandomCounts.At(context.Level());
    for (int i = 0; i < count; ++i)
        if (const auto failure = Send(context, *host, messages[random() % messages.size()]))
            return FailedAt(context,
                            *failure + " (message " + std::to_string(i + 1) + " of the random order)");
    return Outcome::Pass(std::to_string(messages.size()) + " messages alone to " +
                         std::to_string(host->ModelessWindows().size()) + " windows, then " +
                         std::to_string(count) + " in a random order");
}

} // namespace

void AddMessageChecks(std::vector<CheckDefinition>& checks) {
    checks.push_back(
        CheckDefinition{.name = "events.project",
                        .proves = "Every project-event value, the eight named ones, every other bit and "
                                  "values of several bits, alone and in a random order, is answered with 0 "
                                  "and no exception.",
                        .run = ProjectEvents});
    checks.push_back(
        CheckDefinition{.name = "events.palette",
                        .proves = "Every palette message, 1 to 7, unknown values and a wrong reference id, "
                                  "alone and in a random order, is answered with 0 and no exception; "
                                  "message 7 writes 0 or 1.",
                        .run = PaletteMessages});
}

} // namespace Validate
