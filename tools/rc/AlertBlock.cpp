/*
 * Compiles an alert block of a resource script into one binary alert resource. The header supplies
 * the id, then each body statement adds to one shared set of fields, in any order. Completeness
 * can be judged only after the whole body is read, so those errors are reported at the header,
 * while errors within a field are reported at its own statement.
 */
#include "Blocks.hpp"

#include "ResourceId.hpp"

#include <RS/ResourceRecords.hpp>

#include <optional>

namespace rc {

namespace {

struct AlertFields {
    std::optional<std::string> title, mainText, detailText;
    std::vector<std::string> buttons;
};

// The optional tells a text given as "" from one not given, so a repeat is caught even after an
// empty text.
void SetOnce(std::optional<std::string>& field, StatementReader& line, const std::string& name) {
    if (field) {
        line.Fail("'" + name + "' appears twice in one alert");
    }
    field = line.String("the " + name + " text");
}

void ReadField(const Statement& statement, const BlockContext& context, AlertFields& fields) {
    StatementReader line(statement, context.file);
    const std::string name = line.Word("a field (title, main, detail or button)");
    if (name == "title") {
        SetOnce(fields.title, line, name);
    } else if (name == "main") {
        SetOnce(fields.mainText, line, name);
    } else if (name == "detail") {
        SetOnce(fields.detailText, line, name);
    } else if (name == "button") {
        if (fields.buttons.size() == 3) {
            line.Fail("an alert has at most 3 buttons");
        }
        fields.buttons.push_back(line.String("the button text"));
    } else {
        line.Fail("unknown alert field '" + name + "' (expected title, main, detail or button)");
    }
    line.ExpectEnd();
}

} // namespace

CompiledResource CompileAlert(const Block& block, const BlockContext& context) {
    StatementReader header(block.header, context.file);
    header.Word("alert");
    const GSResID id = ReadResourceId(header);
    header.ExpectEnd();

    AlertFields fields;
    for (const Statement& statement : block.body) {
        ReadField(statement, context, fields);
    }
    const std::string label = "alert " + std::to_string(id);
    // A block lacking both texts is reported for its title. The dereferences further down rely on
    // Fail not returning.
    if (!fields.title || !fields.mainText) {
        header.Fail(label + " has no " + (fields.title ? "main" : "title") + " text");
    }
    if (fields.buttons.empty()) {
        header.Fail(label + " has no button");
    }
    // The template has three button slots, so missing ones are filled with empty strings: a lone
    // "OK" gives "OK", "", "". Script order decides which button is the first.
    fields.buttons.resize(3);
    RS::AlertTemplate alert;
    alert.title = *fields.title;
    alert.mainText = *fields.mainText;
    alert.detailText = fields.detailText.value_or("");
    alert.button1 = fields.buttons[0];
    alert.button2 = fields.buttons[1];
    alert.button3 = fields.buttons[2];
    return {{RS::AlertType, id, ResourceLanguage, "", RS::WriteAlertResource(alert)}, block.header.line};
}

} // namespace rc
