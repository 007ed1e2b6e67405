#include "JsonLines.hpp"

#include <nlohmann/json.hpp>

#include <set>

namespace Bench {

std::string MemberPath(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}

std::string ElementPath(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

int LineAt(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

JsonLines::JsonLines(std::string_view json) : text(json) {
    SkipSpace();
    if (position < text.size())
        ScanValue("");
}

int JsonLines::LineOf(const std::string& path) const {
    std::string nearest = path;
    while (true) {
        const auto found = lines.find(nearest);
        if (found != lines.end())
            return found->second;
        if (nearest.empty())
            return 1;
        const std::size_t cut = nearest.find_last_of(".[");
        nearest.resize(cut == std::string::npos ? 0 : cut);
    }
}

void JsonLines::SkipSpace() {
    while (position < text.size()) {
        const char c = text[position];
        if (c == '\n')
            ++line;
        else if (c != ' ' && c != '\t' && c != '\r')
            return;
        ++position;
    }
}

void JsonLines::ScanValue(const std::string& path) {
    lines.emplace(path, line);
    const char c = text[position];
    if (c == '{')
        ScanObject(path);
    else if (c == '[')
        ScanArray(path);
    else if (c == '"')
        ScanString();
    else
        SkipScalar();
}

void JsonLines::ScanObject(const std::string& path) {
    std::set<std::string> keys;
    ++position; // '{'
    SkipSpace();
    while (position < text.size() && text[position] != '}') {
        const int keyLine = line;
        const std::string key = ScanString();
        const std::string member = MemberPath(path, key);
        if (!keys.insert(key).second && !duplicate)
            duplicate = Duplicate{member, keyLine};
        SkipSpace();
        ++position; // ':'
        SkipSpace();
        ScanValue(member);
        SkipSpace();
        if (position < text.size() && text[position] == ',') {
            ++position;
            SkipSpace();
        }
    }
    ++position; // '}'
}

void JsonLines::ScanArray(const std::string& path) {
    ++position; // '['
    SkipSpace();
    for (std::size_t index = 0; position < text.size() && text[position] != ']'; ++index) {
        ScanValue(ElementPath(path, index));
        SkipSpace();
        if (position < text.size() && text[position] == ',') {
            ++position;
            SkipSpace();
        }
    }
    ++position; // ']'
}

std::string JsonLines::ScanString() {
    const std::size_t start = position;
    ++position; // the opening quote
    while (position < text.size() && text[position] != '"') {
        position += text[position] == '\\' ? 2 : 1;
    }
    ++position; // the closing quote
    const std::string_view quoted = text.substr(start, position - start);
    if (quoted.find('\\') == std::string_view::npos)
        return std::string(quoted.substr(1, quoted.size() - 2));
    // The parser decodes the escapes exactly as it did for the document.
    return nlohmann::json::parse(quoted).get<std::string>();
}

void JsonLines::SkipScalar() {
    while (position < text.size()) {
        const char c = text[position];
        if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            return;
        ++position;
    }
}

} // namespace Bench
