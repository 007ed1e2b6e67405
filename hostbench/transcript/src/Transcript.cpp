#include <Bench/Transcript.hpp>

#include <algorithm>
#include <cstdio>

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
    label.resize(std::max<std::size_t>(label.size() + 1, 6), ' ');
    return label + text;
}

void Transcript::Add(LineKind kind, std::string text) {
    lines.push_back(Line{kind, std::move(text)});
    // A listener may remove itself while hearing the line; iterate over a copy.
    const std::vector<TranscriptListener*> hearing = listeners;
    for (TranscriptListener* listener : hearing)
        listener->LineAdded(lines.back());
}

std::string Transcript::Text() const {
    std::string text;
    for (const Line& line : lines)
        text += line.Format() + "\n";
    return text;
}

bool Transcript::Contains(LineKind kind, const std::string& part, std::size_t from) const {
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == kind && lines[i].text.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void Transcript::AddListener(TranscriptListener* listener) {
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void Transcript::RemoveListener(TranscriptListener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

} // namespace Bench
