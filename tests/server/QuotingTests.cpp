// A name that holds a carriage return, a tab, a quote or a backslash reads the same wherever the bench shows
// it: in the transcript, in the script the page saves, and in the page's summary of what a store changed;
// and every one of those spellings reads back as the name itself.
#include "ChangeSummaries.hpp"
#include "SessionScript.hpp"

#include <Bench/Host.hpp>
#include <Bench/Quoted.hpp>
#include <Script/Lexer.hpp>
#include <Script/Parser.hpp>
#include <Script/Runner.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace {

struct QuotedName {
    const char* label;
    std::string name;
    std::string spelling; // as every view writes it
};

void PrintTo(const QuotedName& row, std::ostream* out) {
    *out << row.label;
}

// The first line of `text` that starts with `start`, or "".
std::string LineStartingWith(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start))
            return line;
    return "";
}

class NameInQuotes : public testing::TestWithParam<QuotedName> {};

TEST_P(NameInQuotes, ReadsTheSameInTheTranscriptTheSavedScriptAndThePage) {
    const QuotedName& row = GetParam();
    ASSERT_EQ(Bench::Quoted(row.name), row.spelling);
    const std::vector<Script::Token> tokens = Script::Tokenize("say " + row.spelling);
    ASSERT_EQ(tokens.size(), 2U);
    EXPECT_EQ(tokens[1].text, row.name) << "a script reads the spelling back";

    Bench::Project project;
    project.AddLayer("Wände");
    project.MakeCurrent(
        project.AddCombinationFromLayers(GS::UniString::FromUtf8(row.name.data(), row.name.size())));
    Bench::Host host(std::move(project));
    {
        Script::Runner runner(host, Script::RunnerOptions{QMR_MODULE_PATH});
        // The palette takes the current combination over as the last used; the menu command stores into it.
        Script::ProgramSource source(Script::ParseProgram(
            "load\nevent layer-combination-changed\nlayer hide \"Wände\"\nmenu 32501\n", "quoting.qmr"));
        const Script::RunResult result = runner.Run(source);
        ASSERT_TRUE(result.passed) << result.failure;
    }

    const std::vector<Bench::Line>& lines = host.GetTranscript().Lines();
    const std::string modify = "HostModifyAttribute(type 6, index 1 " + row.spelling + ",";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const Bench::Line& line) { return line.text.starts_with(modify); }))
        << "the transcript names the combination as " << row.spelling;

    const std::vector<Server::ChangeSummary> changes = Server::ChangeSummaries(host.GetTranscript());
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0].combination, row.name) << "the page reads the transcript's spelling back";

    const std::string saved = Server::SessionScript({}).Text(host, {row.name});
    const std::string current = LineStartingWith(saved, "expect current ");
    EXPECT_EQ(current, "expect current " + row.spelling) << saved;
    const std::optional<Script::Command> replayed = Script::ParseLine(current);
    ASSERT_TRUE(replayed && replayed->Has(0));
    EXPECT_EQ(replayed->args[0].text, row.name) << "the saved script names the same combination";
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameInQuotes,
    testing::Values(QuotedName{"carriage_return", "Plan\rA", "\"Plan\\rA\""},
                    QuotedName{"tab", "Plan\tA", "\"Plan\\tA\""},
                    QuotedName{"quote", "Haus \"Süd\"", "\"Haus \\\"Süd\\\"\""},
                    QuotedName{"backslash", "C:\\Pläne", "\"C:\\\\Pläne\""},
                    QuotedName{"line_break", "Zeile 1\nZeile 2", "\"Zeile 1\\nZeile 2\""},
                    QuotedName{"other_control_character", "Plan\x01\x7F", "\"Plan\\x01\\x7F\""}),
    [](const testing::TestParamInfo<QuotedName>& info) { return std::string(info.param.label); });

// What no view writes is refused when read back, so that a mistyped escape never names another combination.
TEST(Unquoted, RefusesWhatQuotedNeverWrites) {
    for (const char* text : {"\"open", "\"a\\q\"", "\"\\x41\"", "\"\\x1\"", "no quote"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Bench::Unquoted(text));
    }
    const std::optional<Bench::UnquotedText> read = Bench::Unquoted("x \"a\\x1fb\" rest", 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, "a\x1F"
                          "b")
        << "hex digits are read in either case";
    EXPECT_EQ(read->end, 10U);
}

} // namespace
