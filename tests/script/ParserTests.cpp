/*
 * Checks the script language from single lines up to whole programs, together with the grammar
 * table, the help and the name suggestions that go with it. A line passes through ParseLine, which
 * gives a command, nothing for a blank or comment line, or a ParseError; ParseProgram does this
 * for a whole text and adds file and line to the error. Two tables pin down the canonical form of
 * good lines and the exact message for bad ones. Later tests loop over Script::Grammar() itself,
 * so a command added there is checked for its example and its documentation too.
 */
#include <Script/Grammar.hpp>
#include <Script/Help.hpp>
#include <Script/Parser.hpp>
#include <Script/Vocabulary.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Script::ParseLine;

// The canonical form is what ToString() prints for the parsed command. It may differ from the
// input in spacing, order of options, notation of numbers and spelling of names, but must mean the
// same.
struct GoodLine {
    const char* line;
    const char* canonical;
};

// GoogleTest finds this by the argument's type and uses it to show a row; without it, a failing
// row would be described by its raw bytes.
void PrintTo(const GoodLine& each, std::ostream* out) {
    *out << each.line;
}

class ScriptParserGoodLine : public testing::TestWithParam<GoodLine> {};

TEST_P(ScriptParserGoodLine, ParsesToItsCanonicalForm) {
    // 7 is arbitrary. The parser has no way of knowing a line's number, so it must hand on the one
    // it was given, which is checked below.
    const auto command = ParseLine(GetParam().line, 7);
    // Asserted and not merely expected, since the lines that follow dereference the result.
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->ToString(), GetParam().canonical);
    EXPECT_EQ(command->line, 7u);
}

// Options may come in any order and print in a fixed one: "locked hidden group -3 set 0x100"
// becomes "hidden locked set 0x100 group -3". Layer flags print in hexadecimal, most other numbers
// in decimal, so event 0x00040000 becomes 262144. Host codes print as signed 32-bit values:
// 0x81060132 is 2164654386, and minus 2^32 that is -2130312910. Operation names are matched
// without regard to case and may drop their "Host" prefix. A # inside quotes belongs to the text
// and starts no comment.
INSTANTIATE_TEST_SUITE_P(
    ScriptLines, ScriptParserGoodLine,
    testing::Values(
        GoodLine{"  layer   hide \"Wände\"   # the walls", "layer hide \"Wände\""},
        GoodLine{"layer add \"Treppen\" locked hidden group -3 set 0x100",
                 "layer add \"Treppen\" hidden locked set 0x100 group -3"},
        GoodLine{"layer add \"Leer\"", "layer add \"Leer\""},
        GoodLine{"layer set \"D\" flags 0x7 clear 1", "layer set \"D\" flags 0x7 clear 0x1"},
        GoodLine{"layer bit \"D\" 0x80000000 off", "layer bit \"D\" 2147483648 off"},
        GoodLine{"say \"Er sagt: \\\"Hallo\\\"\\tund\\\\so\"", "say \"Er sagt: \\\"Hallo\\\"\\tund\\\\so\""},
        GoodLine{"say \"# kein Kommentar\"", "say \"# kein Kommentar\""}, GoodLine{"say \"\"", "say \"\""},
        // host codes: bit pattern, signed value and name are the same code
        GoodLine{"fault HostModifyAttribute 0x81060132", "fault HostModifyAttribute -2130312910"},
        GoodLine{"fault modifyattribute -2130312910 times 2",
                 "fault HostModifyAttribute -2130312910 times 2"},
        GoodLine{"fault getAttribute bad-index always", "fault HostGetAttribute -2130313200 always"},
        GoodLine{"fault clear", "fault clear"},
        GoodLine{"fault clear createAttribute", "fault clear HostCreateAttribute"},
        GoodLine{"remove-slot ACAPI_Register_Menu", "remove-slot ACAPI_Register_Menu"},
        GoodLine{"event 0x00040000", "event 262144"}, GoodLine{"event close-project", "event close-project"},
        GoodLine{"menu \"Quillmere...\" item 1", "menu \"Quillmere...\" item 1"},
        GoodLine{"palette 4 ref 0x7", "palette 4 ref 7"},
        GoodLine{"click \"Neu...\" in 31000", "click \"Neu...\" in 31000"},
        GoodLine{"type \"Dach\" into 4 in \"Neue Ebenenkombination\"",
                 "type \"Dach\" in \"Neue Ebenenkombination\" into 4"},
        GoodLine{"resize -30 0", "resize -30 0"}, GoodLine{"acknowledge", "acknowledge"},
        GoodLine{"current none", "current none"}, GoodLine{"project open sample", "project open sample"},
        GoodLine{"help", "help"}, GoodLine{"help expect alert", "help expect alert"},
        GoodLine{"expect alert 31021 \"Haupt\" \"Fehler Code: -5\"",
                 "expect alert 31021 \"Haupt\" \"Fehler Code: -5\""},
        GoodLine{"expect rows", "expect rows"},
        GoodLine{"expect selected none in 31000", "expect selected none in 31000"},
        GoodLine{"expect combination \"A\" layer \"W\" hidden group 2 index 3",
                 "expect combination \"A\" index 3 layer \"W\" hidden group 2"},
        GoodLine{"expect call getAttribute result 0x81060010 times 0",
                 "expect call HostGetAttribute result -2130313200 times 0"},
        GoodLine{"expect refused click 3 in 31000", "expect refused click 3 in 31000"},
        GoodLine{"expect refused ok", "expect refused ok"}));

struct BadLine {
    // A whole line with its escapes, so a row can also hold bytes that are not valid UTF-8.
    const char* line;
    const char* error;
};

void PrintTo(const BadLine& each, std::ostream* out) {
    *out << each.line;
}

class ScriptParserBadLine : public testing::TestWithParam<BadLine> {};

// Compares the complete message, so any change of wording in the parser has to be repeated in the
// table. An exception of another type is not caught here and fails the test as well.
TEST_P(ScriptParserBadLine, IsRejectedWithAClearMessage) {
    try {
        ParseLine(GetParam().line);
        // Reached only if nothing was thrown. FAIL records the failure and returns; it does not
        // throw, so the handler below does not swallow it.
        FAIL() << "accepted: " << GetParam().line;
    } catch (const Script::ParseError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().error);
    }
}

// Columns count from 1: in the first row the opening quote is the 12th character. Errors in
// arguments end with the usage of the command, errors in the line itself with a column. Number
// rows step just outside a range, such as 256 for 0 to 255 and 0x100000000 for 32 bits. A
// suggestion appears only if a name is close, so "frobnicate" gets none, and the second word helps
// to choose: "lyer hide" leads to "layer hide". An incomplete action after "expect refused" is
// explained with the action's own usage.
INSTANTIATE_TEST_SUITE_P(
    ScriptLines, ScriptParserBadLine,
    testing::Values(
        // the line itself
        BadLine{"layer hide \"Wände", "unterminated text: a closing \" is missing (column 12)"},
        BadLine{"layer hide \"W\"x", "a space must follow the closing \" of a text (column 15)"},
        BadLine{"layer hide \"a\\qb\"",
                "unknown escape \\q in a text (known: \\\" \\\\ \\n \\r \\t, and \\x00 to \\x1F and \\x7F) "
                "(column 14)"},
        BadLine{"say \"\\x41\"", "unknown escape \\x41 in a text (known: \\\" \\\\ \\n \\r \\t, and \\x00 to "
                                 "\\x1F and \\x7F) (column 6)"},
        BadLine{"say \"\xC3\x28\"", "the line is not valid UTF-8 (column 6)"},
        BadLine{"say \"\xC0\xAF\"", "the line is not valid UTF-8 (column 6)"},     // overlong "/"
        BadLine{"say \"\xED\xA0\x80\"", "the line is not valid UTF-8 (column 6)"}, // a surrogate
        BadLine{"say ab\"c\"", "a quote inside a word: put a space before the text (column 7)"},
        BadLine{"resize 12abc 0", "malformed number 12abc (column 8)"},
        BadLine{"resize 0x 0", "malformed number 0x (column 8)"},
        BadLine{"click 99999999999999999999", "number 99999999999999999999 is too large (column 7)"},
        BadLine{
            "say 0x00000000000000000000000000000000000000000000000000000000000000000000000001",
            "expected \"TEXT\" (a quoted text), saw 0x0000000000000000000000000000000000000000000000000000"
            "000000\u2026 (76 bytes); usage: say \"TEXT\""},
        // the command
        BadLine{"\"Wände\"", "a line must start with a command, saw \"Wände\""},
        BadLine{"frobnicate", "unknown command \"frobnicate\" (help lists the commands)"},
        BadLine{"lod", "unknown command \"lod\"; did you mean \"load\"?"},
        // a mistyped first word of two: the command it begins, or the whole command with the second word
        BadLine{"layr", "unknown command \"layr\"; did you mean \"layer\"? (help layer lists its commands)"},
        BadLine{"lyer hide \"Dach\"", "unknown command \"lyer\"; did you mean \"layer hide\"?"},
        BadLine{"projct show", "unknown command \"projct\"; did you mean \"project show\"?"},
        BadLine{"combinaton ad \"A\"", "unknown command \"combinaton\"; did you mean \"combination add\"?"},
        BadLine{"expct line \"x\"", "unknown command \"expct\"; did you mean \"expect line\"?"},
        BadLine{"falt HostGetAttribute -5", "unknown command \"falt\"; did you mean \"fault\"?"},
        BadLine{
            "layer hid \"Dach\"",
            "\"layer\" must be followed by one of add, rename, delete, hide, show, lock, unlock, wireframe, "
            "bit, group, set, saw hid; did you mean \"layer hide\"?"},
        // its arguments
        BadLine{"layer hide",
                "expected \"LAYER\" (a quoted text), saw the end of the line; usage: layer hide \"LAYER\""},
        BadLine{"layer hide Wände",
                "expected \"LAYER\" (a quoted text), saw Wände; usage: layer hide \"LAYER\""},
        BadLine{"layer hide \"A\" \"B\"", "unexpected \"B\"; usage: layer hide \"LAYER\""},
        BadLine{"layer wireframe \"A\" yes",
                "expected on|off (on or off), saw yes; usage: layer wireframe \"LAYER\" on|off"},
        BadLine{"layer add \"A\" hidden shown",
                "both hidden and shown are given; usage: layer add \"LAYER\" [STATE...]"},
        BadLine{"layer set \"A\"",
                "expected a layer state, saw the end of the line; usage: layer set \"LAYER\" STATE..."},
        BadLine{"layer set \"A\" set 1 clear 1",
                "a bit is both set and cleared; usage: layer set \"LAYER\" STATE..."},
        BadLine{"layer set \"A\" group",
                "expected a number after \"group\", saw the end of the line; usage: layer set "
                "\"LAYER\" STATE..."},
        BadLine{"layer set \"A\" bold",
                "expected a layer state (hidden, shown, locked, unlocked, wireframe, solid, "
                "flags N, set N, clear N, group N), saw bold; usage: layer set \"LAYER\" STATE..."},
        BadLine{"click 0", "ITEM|\"LABEL\" must be between 1 and 32767, saw 0; usage: click ITEM|\"LABEL\" "
                           "[in ID|\"TITLE\"]"},
        BadLine{"click 1 in",
                "expected ID|\"TITLE\" (a number or a quoted text), saw the end of the line; usage: click "
                "ITEM|\"LABEL\" [in ID|\"TITLE\"]"},
        BadLine{"click 1 in 2 in 3", "\"in\" is given twice; usage: click ITEM|\"LABEL\" [in ID|\"TITLE\"]"},
        BadLine{"expect result 256",
                "N|unwritten must be between 0 and 255, saw 256; usage: expect result N|unwritten"},
        BadLine{"event 0x100000000",
                "EVENT must be between 0 and 4294967295, saw 0x100000000; usage: event EVENT [unsubscribed]"},
        BadLine{"fault HostGetAttribute -2147483649",
                "CODE must be between -2147483648 and 4294967295, saw "
                "-2147483649; usage: fault OPERATION CODE... [times N] [after N] [always] [call N] [work] "
                "[deliver K] [writes INDEX]"},
        BadLine{
            "fault HostGetAttribute oops",
            "unknown code name \"oops\" (known: ok, not-handed-over, bad-pars, out-of-memory, bad-index, "
            "name-in-use, not-reserved, missing-service); usage: fault OPERATION CODE... [times N] [after "
            "N] [always] [call N] [work] [deliver K] [writes INDEX]"},
        BadLine{"fault HostGetAtribute 1",
                "unknown operation \"HostGetAtribute\"; did you mean \"HostGetAttribute\"?; "
                "usage: fault OPERATION CODE... [times N] [after N] [always] [call N] [work] [deliver K] "
                "[writes INDEX]"},
        BadLine{"current Entwurf", "expected \"COMBINATION\"|none (a quoted text or none), saw Entwurf; "
                                   "usage: current \"COMBINATION\"|none"},
        BadLine{"expect rows \"A\" 2",
                "expected a quoted text, saw 2; usage: expect rows [\"TEXT\"...] [in ID|\"TITLE\"]"},
        BadLine{"expect refused layer hide \"A\"",
                "expected a user action (click, select, double-click, type, resize, "
                "close, acknowledge, ok), saw layer hide; usage: expect refused ACTION"},
        BadLine{"expect refused expect refused click 1",
                "expected a user action (click, select, double-click, type, resize, "
                "close, acknowledge, ok), saw expect refused; usage: expect refused ACTION"},
        BadLine{"expect refused click",
                "expected ITEM|\"LABEL\" (a number or a quoted text), saw the end of the line; "
                "usage: click ITEM|\"LABEL\" [in ID|\"TITLE\"]"}));

TEST(ScriptParser, BlankLinesAndCommentsGiveNothing) {
    // Nothing to run is not an error: the result is an empty optional, and no exception is thrown.
    // A tab counts as blank, and a comment may be indented.
    for (const char* line : {"", "   ", "\t", "# nur ein Kommentar", "   # eingerückt"})
        EXPECT_FALSE(ParseLine(line).has_value()) << line;
}

TEST(ScriptParser, ProgramKeepsLineNumbersAcrossBlankLinesAndLineEndings) {
    // The text mixes what editors leave behind: a byte order mark, both kinds of line ending, and
    // a last line without any. The mark must not become part of the first line, or its comment
    // would be read as a command.
    const Script::Program program =
        Script::ParseProgram("\xEF\xBB\xBF# Kopf\r\nload\r\n\r\nlayer hide \"Dach\"\nmenu 32502", "a.qmr");
    ASSERT_EQ(program.commands.size(), 3u);
    EXPECT_EQ(program.file, "a.qmr");
    EXPECT_EQ(program.commands[0].verb, "load");
    EXPECT_EQ(program.commands[0].line, 2u);
    EXPECT_EQ(program.commands[1].ToString(), "layer hide \"Dach\"");
    EXPECT_EQ(program.commands[1].line, 4u);
    EXPECT_EQ(program.commands[2].line, 5u);
}

TEST(ScriptParser, ProgramStopsAtTheFirstBadLineWithFileAndLine) {
    try {
        Script::ParseProgram("load\nmenu 32502\nclick\nfrob\n", "tests/x.qmr");
        FAIL() << "accepted";
    } catch (const Script::ProgramError& error) {
        EXPECT_EQ(error.line, 3u);
        EXPECT_EQ(std::string(error.what()),
                  "tests/x.qmr:3: expected ITEM|\"LABEL\" (a number or a quoted text), saw "
                  "the end of the line; usage: click ITEM|\"LABEL\" [in ID|\"TITLE\"]");
    }
}

// Words that set a state change the bits they name and leave the others alone; the same words used
// as an expectation compare only those bits.
TEST(ScriptParser, LayerStatesApplyAndMatchOnlyWhatTheyName) {
    struct Case {
        const char* states;
        std::uint32_t before;
        std::uint32_t after;
    };
    // The rows show hidden as bit 0x1, locked as 0x2 and wireframe as 0x4. "solid" clears 0x4, so
    // 0x7 becomes 0x3. "set 0x100 clear 0x1" turns 0x5 into 0x104. "flags" replaces the whole word
    // first and the other words then apply: 0xFFFF becomes 0x10, and wireframe makes it 0x14.
    const Case cases[] = {
        {"hidden", 0x0, 0x1},
        {"shown locked", 0x1, 0x2},
        {"solid", 0x7, 0x3},
        {"set 0x100 clear 0x1", 0x5, 0x104},
        {"flags 0x10 wireframe", 0xFFFF, 0x14},
    };
    for (const Case& each : cases) {
        const auto command = ParseLine(std::string("layer set \"L\" ") + each.states);
        ASSERT_TRUE(command.has_value());
        // Argument 0 is the quoted layer name and argument 1 holds the parsed states.
        const Script::LayerStateWords& syntax = command->args[1].states;
        EXPECT_EQ(syntax.Apply(each.before), each.after) << each.states;
        // The second argument is the layer's group. These cases name no group, so its value must
        // not affect the outcome.
        EXPECT_TRUE(syntax.Matches(each.after, 1)) << each.states;
        // Works because in every row at least one named bit differs between before and after; a
        // new row has to keep to that.
        EXPECT_FALSE(syntax.Matches(each.before, 1)) << each.states;
    }
    const auto grouped = ParseLine("expect layer \"L\" group 4 locked");
    // 0x3 is hidden and locked. Only locked is asked for, so the extra hidden bit does not prevent
    // the match, while another group does.
    EXPECT_TRUE(grouped->args[1].states.Matches(0x3, 4));
    EXPECT_FALSE(grouped->args[1].states.Matches(0x3, 5));
}

// Lines and scripts of any size get one line of error, and quickly: nesting does not recurse, a word's
// suggestion does not cost its length squared, and what is too large is refused by its size.
TEST(ScriptParser, HugeInputGetsOneLineOfError) {
    // 15 bytes at a time up to 307200 bytes makes 20480 levels of nesting. That stays below the
    // line limit, so the line really gets to the parser and is not turned away for its size.
    std::string nested;
    while (nested.size() < std::size_t{300} * 1024)
        nested += "expect refused ";
    // The unknown word, at 1000000 bytes, also stays just under the limit of 1048576, while the
    // last line exceeds it: 1048576 letters plus "say", a space and two quotes make 1048582. Only
    // the start of each message is given, since the rest is the usual list or usage.
    const struct {
        std::string what;
        std::string line;
        std::string errorStart;
    } cases[] = {
        {"300 KB of nested commands", nested + "click 1", "expected a user action (click, "},
        {"1 MB unknown word", std::string(std::size_t{1000} * 1000, 'x'),
         "unknown command \"" + std::string(60, 'x') + "… (1000000 bytes)\" (help lists the commands)"},
        {"a line beyond the limit", "say \"" + std::string(Script::MaxLineBytes, 'a') + "\"",
         "the line has 1048582 bytes, more than the 1048576 a line may have"},
    };
    for (const auto& c : cases) {
        try {
            ParseLine(c.line);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const Script::ParseError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(c.errorStart)) << c.what;
            EXPECT_LT(std::string(error.what()).size(), 300u) << c.what << ": a long input is abbreviated";
            // Leaving out the suggestion is part of the promise: looking for a similar name is the
            // costly step for a long word.
            EXPECT_EQ(std::string(error.what()).find("did you mean"), std::string::npos) << c.what;
        }
    }
    try {
        // One byte over the limit, and nothing but line ends. Each line is valid, so only the
        // total size can be the reason for refusal. The message names the file without a line
        // number, as no single line is to blame.
        Script::ParseProgram(std::string(Script::MaxScriptBytes + 1, '\n'), "big.qmr");
        ADD_FAILURE() << "a script beyond the limit was accepted";
    } catch (const Script::ProgramError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "big.qmr: the script has more than the 16777216 bytes a script may have");
    }
}

// The suggestion's time depends on the candidates only: a word of 256 MiB would take minutes otherwise.
TEST(ScriptVocabulary, ClosestNameOfAHugeWordIsNothing) {
    const std::string huge(std::size_t{256} * 1024 * 1024, 'l');
    // An empty name means that nothing is close enough. The second call uses the same candidates
    // with a word one letter short, which shows that the empty answer is due to the length and not
    // to the list.
    EXPECT_EQ(Script::ClosestName(huge, {"load", "layer", "release"}), "");
    EXPECT_EQ(Script::ClosestName("lod", {"load", "layer", "release"}), "load");
}

TEST(ScriptParser, AFirstWordAloneNamesEveryCommandThatCanFollowIt) {
    // Built from the grammar in its own order, so the expected list follows by itself when a
    // command of the "expect" family is added or moved. The prefix tested includes the space, and
    // skipping its 7 characters leaves the second part of the name.
    std::string followers;
    for (const Script::CommandSyntax& syntax : Script::Grammar())
        if (syntax.verb.starts_with("expect "))
            followers += (followers.empty() ? "" : ", ") + std::string(syntax.verb.substr(7));
    try {
        ParseLine("expect");
        ADD_FAILURE() << "parsed";
    } catch (const Script::ParseError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "\"expect\" must be followed by one of " + followers + ", saw the end of the line");
    }
}

// Parsing, printing and parsing again must end in the same text. This keeps the printed form valid
// input, which the tables above do not check for every command.
TEST(ScriptGrammar, EveryExampleParsesAndItsCanonicalFormReadsTheSame) {
    for (const Script::CommandSyntax& syntax : Script::Grammar()) {
        std::istringstream lines{std::string(syntax.example)};
        std::string line;
        // Counted so that a command with an empty example fails; the loop alone would pass without
        // having checked anything.
        int examples = 0;
        while (std::getline(lines, line)) {
            ++examples;
            const auto command = ParseLine(line);
            ASSERT_TRUE(command.has_value()) << line;
            // Ensures that the example belongs to the command it is listed under, and is not
            // merely some valid line.
            EXPECT_EQ(command->verb, syntax.verb) << line;
            const auto again = ParseLine(command->ToString());
            ASSERT_TRUE(again.has_value()) << line;
            EXPECT_EQ(again->ToString(), command->ToString());
        }
        EXPECT_GT(examples, 0) << syntax.verb;
    }
}

TEST(ScriptGrammar, TheLanguageDocumentShowsEveryCommand) {
    // The macro is a string literal that the compiler joins with the path, so the document is read
    // from the source tree wherever the test is started.
    std::ifstream file(QMR_SOURCE_DIR "/docs/script.md");
    ASSERT_TRUE(file) << "docs/script.md is missing";
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Searches for a backquote directly followed by the command. The closing quote is left out on
    // purpose of the search, so `layer hide "LAYER"` with its arguments counts as well.
    for (const Script::CommandSyntax& syntax : Script::Grammar())
        EXPECT_NE(text.find("`" + std::string(syntax.verb)), std::string::npos)
            << syntax.verb << " is not documented";
}

// Covers the three kinds of question: a full command gives its usage and example, a first word
// gives all that begins with it, and no words give the overview.
TEST(ScriptHelp, ExplainsOneCommandOrAFamilyAndKnowsWhatItDoesNotKnow) {
    const auto one = Script::HelpFor("layer hide");
    ASSERT_TRUE(one.has_value());
    EXPECT_NE(one->find("usage: layer hide \"LAYER\""), std::string::npos);
    EXPECT_NE(one->find("layer hide \"Möblierung\""), std::string::npos);

    const auto family = Script::HelpFor("expect");
    ASSERT_TRUE(family.has_value());
    EXPECT_NE(family->find("expect no-alert"), std::string::npos);
    // The family's text must be limited to its own commands; one from another family shows that
    // the selection works.
    EXPECT_EQ(family->find("layer hide"), std::string::npos);

    EXPECT_EQ(Script::HelpFor(""), Script::HelpOverview()); // a bare `help` parses to no words
    EXPECT_FALSE(Script::HelpFor("frob").has_value());
    // "lay" is the beginning of "layer" but no whole word of it, so help must match entire words
    // and not mere prefixes.
    EXPECT_FALSE(Script::HelpFor("lay").has_value());
}

} // namespace
