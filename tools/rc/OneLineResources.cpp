/*
 * Compiles the two resources that fit on one line, `identity` and `icon`. Both read their fields
 * from the header and ignore the body. An icon also pulls in a file, which it adds to the inputs
 * shared through the context.
 */
#include "Blocks.hpp"

#include "InputFile.hpp"
#include "ResourceId.hpp"

#include <RS/ResourceRecords.hpp>

namespace rc {

namespace {

std::vector<std::uint8_t> ReadIconFile(StatementReader& line, const std::filesystem::path& path,
                                       const std::string& shownPath) {
    std::string problem;
    const std::optional<std::string> bytes = ReadInputFile(path, problem);
    if (!bytes) {
        line.Fail("cannot read icon file '" + shownPath + "': " + problem);
    }
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

} // namespace

CompiledResource CompileIdentity(const Block& block, const BlockContext& context) {
    StatementReader line(block.header, context.file);
    line.Word("identity");
    const GSResID id = ReadResourceId(line);
    RS::ModuleIdentity identity;
    // The reader works in 64 bits, so the full unsigned range up to 0xFFFFFFFF can be checked
    // before the cast.
    identity.developerId = static_cast<UInt32>(line.Number("developer id", 0, 0xFFFFFFFF));
    identity.localId = static_cast<UInt32>(line.Number("local id", 0, 0xFFFFFFFF));
    line.ExpectEnd();
    return {{RS::ModuleIdentityType, id, ResourceLanguage, "", RS::WriteModuleIdentityResource(identity)},
            block.header.line};
}

CompiledResource CompileIcon(const Block& block, const BlockContext& context) {
    StatementReader line(block.header, context.file);
    line.Word("icon");
    const GSResID id = ReadResourceId(line);
    const std::string name = line.String("the icon name");
    const std::string shownPath = line.String("the icon file");
    line.ExpectEnd();
    if (name.empty()) {
        line.Fail("the icon name is empty");
    }
    // An absolute path in the source replaces the directory altogether; this is how `/` joins
    // paths.
    const std::filesystem::path path = context.directory / shownPath;
    const std::vector<std::uint8_t> png = ReadIconFile(line, path, shownPath);
    // Listed only once the file has been read. The source's path was added before its compilation
    // began.
    context.inputs->push_back(path);
    try {
        // The record writer signals unsuitable bytes with std::invalid_argument, which is turned
        // into a fault at the statement's line.
        return {{RS::IconType, id, ResourceLanguage, name, RS::WriteIconResource(png)}, block.header.line};
    } catch (const std::invalid_argument&) {
        line.Fail("icon file '" + shownPath + "' is not a PNG file");
    }
}

} // namespace rc
