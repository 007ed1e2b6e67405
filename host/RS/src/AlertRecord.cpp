/*
 * Converts an alert template to and from its record: one 16-bit number, then six texts. Both
 * directions walk the same member table, so they cannot disagree about the order of the texts.
 */
#include "ByteReader.hpp"
#include "RecordWriter.hpp"

#include <RS/ResourceRecords.hpp>

#include <array>

namespace RS {

namespace {

// The order here is the order in the record; changing it makes existing records parse with their
// texts in the wrong fields.
std::array<std::string AlertTemplate::*, 6> AlertTexts() {
    return {&AlertTemplate::title,   &AlertTemplate::mainText, &AlertTemplate::detailText,
            &AlertTemplate::button1, &AlertTemplate::button2,  &AlertTemplate::button3};
}

} // namespace

std::vector<std::uint8_t> WriteAlertResource(const AlertTemplate& alert) {
    RecordWriter writer;
    writer.U16(alert.reserved);
    for (const auto text : AlertTexts()) {
        writer.Text(alert.*text);
    }
    return writer.Finish();
}

std::optional<AlertTemplate> ParseAlertResource(const void* data, std::size_t size) {
    auto body = OpenRecordBody(data, size);
    if (!body) {
        return std::nullopt;
    }
    AlertTemplate alert;
    const auto reserved = body->U16();
    if (!reserved) {
        return std::nullopt;
    }
    alert.reserved = *reserved;
    for (const auto text : AlertTexts()) {
        auto value = body->Text();
        if (!value) {
            return std::nullopt;
        }
        alert.*text = std::move(*value);
    }
    // Bytes left after the sixth text mean another layout, so the whole record is rejected.
    if (!body->AtEnd()) {
        return std::nullopt;
    }
    return alert;
}

} // namespace RS
