// The compilers of the five kinds of resource: each turns one block (or one-line statement) of a source
// into the record it stands for.
#pragma once

#include "StatementReader.hpp"

#include <RS/ResourceImage.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace rc {

// A block: its opening line, the lines up to its `end`. One-line resources have no body.
struct Block {
    Statement header;
    std::vector<Statement> body;
};

struct BlockContext {
    std::string file;                // for messages
    std::filesystem::path directory; // where the paths in the source are relative to
    std::vector<std::filesystem::path>*
        inputs; // every file read besides the source, for the build's dependencies
};

// What a block became, and where it came from, for duplicate checks.
struct CompiledResource {
    RS::ImageEntry entry;
    int line = 0;
};

// Each reads the keyword and all the block's fields; the keyword has been recognised by the caller.
CompiledResource CompileStrings(const Block& block, const BlockContext& context);
CompiledResource CompileAlert(const Block& block, const BlockContext& context);
CompiledResource CompileDialog(const Block& block, const BlockContext& context);
CompiledResource CompileIdentity(const Block& block, const BlockContext& context);
CompiledResource CompileIcon(const Block& block, const BlockContext& context);

} // namespace rc
