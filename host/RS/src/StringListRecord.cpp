/*
 * Turns a list of strings into a resource record and back, as texts in list order with no count
 * before them, so the parser reads until the body ends.
 */
#include "ByteReader.hpp"
#include "RecordWriter.hpp"

#include <RS/ResourceRecords.hpp>

namespace RS {

std::vector<std::uint8_t> WriteStringListResource(const std::vector<std::string>& strings) {
    RecordWriter writer;
    for (const std::string& text : strings) {
        writer.Text(text);
    }
    return writer.Finish();
}

std::optional<std::vector<std::string>> ParseStringListResource(const void* data, std::size_t size) {
    auto body = OpenRecordBody(data, size);
    if (!body) {
        return std::nullopt;
    }
    std::vector<std::string> strings;
    while (!body->AtEnd()) {
        auto text = body->Text();
        if (!text) {
            // One unreadable text rejects the whole list; an empty body is a valid empty list.
            return std::nullopt;
        }
        strings.push_back(std::move(*text));
    }
    return strings;
}

} // namespace RS
