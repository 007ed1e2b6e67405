#include <Bench/Transcript.hpp>

#include <algorithm>

namespace Bench {

const char* LineKindLabel(LineKind kind) {
    switch (kind) {
    case LineKind::Call:
        return "call";
    case LineKind::Return:
        return "ret";
    case LineKind::Service:
        return "host";
    case LineKind::Log:
        return "log";
    case LineKind::Menu:
        return "menu";
    case LineKind::Alert:
        return "alert";
    case LineKind::Window:
        return "win";
    case LineKind::Fault:
        return "fault";
    case LineKind::Check:
        return "check";
    case LineKind::Failure:
        return "fail";
    case LineKind::Note:
        return "note";
    case LineKind::User:
        return "user";
    case LineKind::Narration:
        return "";
    }
    return "?";
}

std::string Line::Format() const {
    if (kind == LineKind::Narration)
        return text;
    std::string label = LineKindLabel(kind);
    // Pads to six columns but keeps at least one blank: "ret" gets three, "alert" one.
    label.resize(std::max<std::size_t>(label.size() + 1, 6), ' ');
    return label + text;
}

void Transcript::Add(LineKind kind, std::string text) {
    const std::size_t position = Size();
    lines.push_back(Line{kind, std::move(text)});
    // A listener may add or remove listeners while it hears the line: those added hear from the next line on,
    // and one removed is left as null until no line is being heard. Lines are let go only then, too, so the
    // line is found again by its position for every listener (another may have added lines meanwhile).
    const std::size_t listening = listeners.size();
    ++hearing;
    for (std::size_t i = 0; i < listening; ++i) {
        if (listeners[i] != nullptr)
            listeners[i]->LineAdded(lines[position - first]);
    }
    if (--hearing == 0) {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), nullptr), listeners.end());
        ForgetBefore(forgotten);
    }
}

std::span<const Line> Transcript::Since(std::size_t position) const {
    // Clamped to the held range. With first 10 and five lines held, position 3 gives all five, 12
    // gives the last three and 99 an empty span.
    const std::size_t from = std::min(std::max(position, first), Size()) - first;
    return std::span<const Line>(lines).subspan(from);
}

std::string Transcript::Text() const {
    std::string text;
    for (const Line& line : lines)
        text += line.Format() + "\n";
    return text;
}

bool Transcript::Contains(LineKind kind, const std::string& part, std::size_t from) const {
    return std::ranges::any_of(Since(from), [&](const Line& line) {
        return line.kind == kind && line.text.find(part) != std::string::npos;
    });
}

void Transcript::Clear() {
    lines.clear();
    // Both go back together, since ForgetBefore subtracts first from forgotten and the unsigned
    // result must not wrap.
    first = 0;
    forgotten = 0;
}

void Transcript::ForgetBefore(std::size_t position) {
    // The mark never moves back within a count and never passes the end.
    forgotten = std::max(forgotten, std::min(position, Size()));
    // With ten lines held, four to let go are fewer than the six still needed, so they stay; at
    // five against five they are erased.
    const std::size_t letGo = forgotten - first;
    // A batch at a time: each line is moved at most once for every line let go.
    if (hearing > 0 || letGo == 0 || letGo < lines.size() - letGo)
        return;
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(letGo));
    first = forgotten;
}

void Transcript::AddListener(TranscriptListener* listener) {
    // Null is refused because it marks a removed listener, and a duplicate because it would hear
    // each line twice.
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void Transcript::RemoveListener(TranscriptListener* listener) {
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found == listeners.end())
        return;
    // Add is walking the list by index; erasing now would shift the later listeners and one would
    // miss the line.
    if (hearing > 0)
        *found = nullptr;
    else
        listeners.erase(found);
}

} // namespace Bench
