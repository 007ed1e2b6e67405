// The script language: any text is either a program or one ProgramError, and every command of a program
// reads back, from the text it prints as, to the same command.
#include "FuzzCheck.hpp"

#include <Script/Help.hpp>
#include <Script/Parser.hpp>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Script::Program program;
    try {
        program = Script::ParseProgram(text, "fuzz.qmr");
    } catch (const Script::ProgramError&) {
        return 0;
    }
    for (const Script::Command& command : program.commands) {
        const std::string canonical = command.ToString();
        const auto again = Script::ParseLine(canonical);
        Fuzz::Require(again.has_value() && again->ToString() == canonical,
                      "a command's canonical form parses to the same command");
        Script::HelpFor(command.verb);
    }
    return 0;
}
