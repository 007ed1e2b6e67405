/*
 * Drives the compilation from source paths to image entries. Each file is read whole, split into
 * statements, and fed one by one to a FileCompiler, which groups them into blocks and calls the
 * compiler that the keyword table names. CompileSources then collects the results of all files and
 * refuses duplicates. Every fault leaves as a SourceError, so the first one ends the run.
 */
#include "SourceCompiler.hpp"

#include "Blocks.hpp"
#include "InputFile.hpp"
#include "Lexer.hpp"

#include <RS/ResourceRecords.hpp>

#include <map>
#include <optional>
#include <sstream>
#include <tuple>

namespace rc {

namespace {

using Compiler = CompiledResource (*)(const Block&, const BlockContext&);

// A new kind of resource needs an entry in this table; the type is there so that Describe can get
// from a record back to its keyword.
struct Keyword {
    Compiler compile;
    bool hasBody; // closed by `end`
    GSResType type;
};

const std::map<std::string, Keyword, std::less<>>& Keywords() {
    static const std::map<std::string, Keyword, std::less<>> keywords = {
        {"strings", {&CompileStrings, true, RS::StringListType}},
        {"alert", {&CompileAlert, true, RS::AlertType}},
        {"dialog", {&CompileDialog, true, RS::DialogType}},
        {"identity", {&CompileIdentity, false, RS::ModuleIdentityType}},
        {"icon", {&CompileIcon, false, RS::IconType}},
    };
    return keywords;
}

// Null when the statement does not begin with a known keyword. The first token always exists
// because ReadStatements drops empty lines. A quoted "dialog" is a string, not a keyword, so it
// can stand as a text in a `strings` block.
const Keyword* KeywordOf(const Statement& statement) {
    const Token& first = statement.tokens.front();
    if (first.kind != Token::Kind::Word) {
        return nullptr;
    }
    const auto found = Keywords().find(first.text);
    return found == Keywords().end() ? nullptr : &found->second;
}

bool IsEnd(const Statement& statement) {
    return statement.tokens.front().kind == Token::Kind::Word && statement.tokens.front().text == "end";
}

std::string ReadSource(const std::string& path) {
    std::string problem;
    std::optional<std::string> text = ReadInputFile(path, problem);
    if (!text) {
        throw SourceError(path, 0, "cannot read the file: " + problem);
    }
    return std::move(*text);
}

// The statements of a source: its lines that hold tokens, each checked for UTF-8 and tokenized.
std::vector<Statement> ReadStatements(const std::string& path) {
    std::istringstream source(ReadSource(path));
    std::vector<Statement> statements;
    std::string text;
    // Blank and comment lines are dropped but still counted, so the line numbers in messages match
    // the file.
    for (int line = 1; std::getline(source, text); ++line) {
        if (!RS::IsValidUtf8(text)) {
            throw SourceError(path, line, "the line is not valid UTF-8");
        }
        try {
            // The lexer throws without a position; the catch below adds path and line.
            Statement statement{line, TokenizeLine(text)};
            if (!statement.tokens.empty()) {
                statements.push_back(std::move(statement));
            }
        } catch (const std::invalid_argument& fault) {
            throw SourceError(path, line, fault.what());
        }
    }
    return statements;
}

struct PendingBlock {
    Block block;
    const Keyword* keyword;
};

// Groups the statements into blocks and compiles each.
class FileCompiler {
public:
    FileCompiler(const std::string& path, std::vector<std::filesystem::path>& inputs)
        : context{path, std::filesystem::path(path).parent_path(), &inputs} {}

    std::vector<CompiledResource> Compile() {
        // `open` is the whole state: while it holds a block, statements belong to that block,
        // otherwise each must start something new.
        for (const Statement& statement : ReadStatements(context.file)) {
            open ? ContinueBlock(statement) : StartStatement(statement);
        }
        if (open) {
            Fail(open->block.header.line, "the " + Name(open->block) + " block is not closed with 'end'");
        }
        // Moves the results out, so a FileCompiler is good for one call.
        return std::move(compiled);
    }

private:
    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw SourceError(context.file, line, message);
    }

    static std::string Name(const Block& block) { return block.header.tokens.front().text; }

    void StartStatement(const Statement& statement) {
        const Keyword* keyword = KeywordOf(statement);
        if (keyword == nullptr) {
            const Token& first = statement.tokens.front();
            Fail(statement.line, IsEnd(statement)
                                     ? "'end' without an open block"
                                     : "unknown keyword '" + first.text +
                                           "' (expected strings, alert, dialog, identity or icon)");
        }
        // Copies the statement, because the list that Compile walks through is gone when an
        // unclosed block is reported after the loop.
        PendingBlock pending{{statement, {}}, keyword};
        if (keyword->hasBody) {
            open = std::move(pending);
        } else {
            compiled.push_back(keyword->compile(pending.block, context));
        }
    }

    void ContinueBlock(const Statement& statement) {
        if (IsEnd(statement)) {
            if (statement.tokens.size() > 1) {
                Fail(statement.line, "unexpected text after 'end'");
            }
            // A block is compiled only at its `end`, so a fault in a body line is reported after
            // the block has been found complete.
            compiled.push_back(open->keyword->compile(open->block, context));
            open.reset();
        } else if (KeywordOf(statement) != nullptr) {
            // A keyword inside a block means that `end` was forgotten. Reporting it here, with the
            // line of the open block, is clearer than letting the keyword fail as a body line.
            Fail(statement.line, "'end' missing: the " + Name(open->block) + " block of line " +
                                     std::to_string(open->block.header.line) + " is still open");
        } else {
            open->block.body.push_back(statement);
        }
    }

    BlockContext context;
    // The block being collected; empty between blocks.
    std::optional<PendingBlock> open;
    std::vector<CompiledResource> compiled;
};

// "alert 31013", "icon 10001 "I10001&96"": how the source names a resource.
std::string Describe(const RS::ImageEntry& entry) {
    std::string word = "resource";
    // Searches by type, as the table is keyed by word. The fallback "resource" remains if no
    // keyword has this type.
    for (const auto& [keyword, properties] : Keywords()) {
        if (properties.type == entry.type) {
            word = keyword;
        }
    }
    return word + " " + std::to_string(entry.id) + (entry.name.empty() ? "" : " \"" + entry.name + "\"");
}

} // namespace

CompiledSources CompileSources(const std::vector<std::string>& paths) {
    using Key = std::tuple<GSResType, GSResID, Int32, std::string>;
    // Outlives the loop over the files, so duplicates are found across them too. The name is part
    // of the key: two icons with id 5 but different names do not clash.
    std::map<Key, std::string> firstDefinitions;
    CompiledSources result;
    for (const std::string& path : paths) {
        // Added before compiling, so each source is followed by the icon files it names.
        result.inputs.emplace_back(path);
        for (CompiledResource& resource : FileCompiler(path, result.inputs).Compile()) {
            const RS::ImageEntry& entry = resource.entry;
            const std::string where = path + ":" + std::to_string(resource.line);
            const auto [first, added] =
                firstDefinitions.emplace(Key{entry.type, entry.id, entry.language, entry.name}, where);
            if (!added) {
                throw SourceError(path, resource.line,
                                  "duplicate " + Describe(entry) + " (first defined at " + first->second +
                                      ")");
            }
            // Moved last, since `entry` refers to the same object and the duplicate message still
            // needs it.
            result.entries.push_back(std::move(resource.entry));
        }
    }
    return result;
}

} // namespace rc
