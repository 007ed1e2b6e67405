/*
 * Turns a `strings` block into a string list record. Each body line must hold exactly one quoted
 * string, and their order is kept.
 */
#include "Blocks.hpp"

#include "ResourceId.hpp"

#include <RS/ResourceRecords.hpp>

namespace rc {

CompiledResource CompileStrings(const Block& block, const BlockContext& context) {
    StatementReader header(block.header, context.file);
    header.Word("strings");
    const GSResID id = ReadResourceId(header);
    header.ExpectEnd();

    std::vector<std::string> strings;
    for (const Statement& statement : block.body) {
        StatementReader line(statement, context.file);
        strings.push_back(line.String("the text"));
        line.ExpectEnd();
    }
    // Only a block without lines fails here; an empty string "" counts as an entry.
    if (strings.empty()) {
        header.Fail("strings " + std::to_string(id) + " holds no string");
    }
    return {{RS::StringListType, id, ResourceLanguage, "", RS::WriteStringListResource(strings)},
            block.header.line};
}

} // namespace rc
