// The runner against the real module, which serves here only as something that opens windows and calls the
// host: what is checked is the runner's own behaviour (where checks look, how modal windows take their steps,
// what a failure says).
#include <Bench/Host.hpp>
#include <DG/Driver.hpp>
#include <Script/Runner.hpp>

#include <gtest/gtest.h>

namespace {

// Two layers, two combinations, "Entwurf" current.
Bench::Project SmallProject() {
    // The expected texts below hang on this order and these values: "Dach" comes second, so
    // failures call it layer 2 and print "hidden, unlocked, solid, group 2", and an unknown layer
    // is answered with the names in the order they were added here.
    Bench::Project project;
    project.AddLayer("Wände", API_LayerFlag_Locked, 1);
    project.AddLayer("Dach", API_LayerFlag_Hidden, 2);
    // Added first, "Entwurf" gets index 1, which the messages "at index 1" and "index 1, name yes"
    // spell out. A combination keeps the layer states of the moment it is added: after `layer show
    // "Dach"` the stored entry for "Dach" is still hidden.
    const API_AttributeIndex draft = project.AddCombinationFromLayers("Entwurf");
    project.AddCombinationFromLayers("Ausführung");
    project.MakeCurrent(draft);
    return project;
}

// Copies of what a test needs once `Play` has returned, because the host and its transcript end
// with that call. `linesAdded` counts the lines ever written and `linesHeld` those still kept; the
// two part ways when checked lines are forgotten.
struct Played {
    Script::RunResult result;
    std::string transcript; // the lines held at the end
    std::size_t linesHeld = 0;
    std::size_t linesAdded = 0;
};

// With `forgetCheckedLines`, the transcript holds only what the checks may still ask for.
Played Play(const std::string& text, bool forgetCheckedLines = false) {
    // The host is declared outside the block and the runner inside it, so the runner is gone
    // before the transcript is read, and the text includes whatever lines its end adds.
    Bench::Host host(SmallProject());
    Script::RunResult result;
    {
        // Naming the module here does not load it: a script has to say `load` first, as the case
        // "menu before load" shows.
        Script::RunnerOptions options{QMR_MODULE_PATH, ".", nullptr};
        options.forgetCheckedLines = forgetCheckedLines;
        Script::Runner runner(host, options);
        // The name given here is the prefix of the expected failures, as in "t.qmr:2: ...", with
        // lines counted from 1.
        Script::ProgramSource source(Script::ParseProgram(text, "t.qmr"));
        result = runner.Run(source);
    }
    const Bench::Transcript& transcript = host.GetTranscript();
    return Played{result, transcript.Text(), transcript.Lines().size(), transcript.Size()};
}

// One script and the whole failure it must end with. The names contain spaces and commas, so they
// serve as printed labels and not as GoogleTest test names, which allow neither.
struct FailingScript {
    const char* name;
    const char* script;
    const char* failure;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `FailingScript`. Without it a failing case would be shown as the raw bytes of three pointers.
void PrintTo(const FailingScript& each, std::ostream* out) {
    *out << each.name;
}

class ScriptRunnerFailure : public testing::TestWithParam<FailingScript> {};

// The text is compared whole, so a change in the wording of a failure, in how a call is printed or
// in the layers of `SmallProject` shows up here. The transcript is added to the output because the
// failure alone seldom tells what led to it.
TEST_P(ScriptRunnerFailure, NamesFileLineWhatWasExpectedAndWhatWasSeen) {
    const Played played = Play(GetParam().script);
    EXPECT_FALSE(played.result.passed);
    EXPECT_EQ(played.result.failure, GetParam().failure) << played.transcript;
}

INSTANTIATE_TEST_SUITE_P(
    ScriptChecks, ScriptRunnerFailure,
    testing::Values(
        FailingScript{"current", "# none loaded\nexpect current \"Ausführung\"",
                      "t.qmr:2: expected the current combination \"Ausführung\", saw \"Entwurf\""},
        FailingScript{
            "layer", "expect layer \"Dach\" shown group 2",
            "t.qmr:1: expected the layer \"Dach\" shown group 2, saw hidden, unlocked, solid, group 2"},
        FailingScript{
            "stored", "layer show \"Dach\"\nexpect combination \"Entwurf\" layer \"Dach\" shown",
            "t.qmr:2: expected \"Entwurf\" storing \"Dach\" shown, saw hidden, unlocked, solid, group 2"},
        FailingScript{"name case", "expect combination \"entwurf\"",
                      "t.qmr:1: expected the layer combination \"entwurf\", saw \"Entwurf\""},
        FailingScript{"no combination, exactly",
                      "expect no-combination \"entwurf\"\nexpect no-combination \"Entwurf\"",
                      "t.qmr:2: expected no layer combination \"Entwurf\", saw \"Entwurf\" at index 1"},
        FailingScript{"no combination in any case", "expect no-combination \"ENTWURF\" any-case",
                      "t.qmr:1: expected no layer combination \"ENTWURF\", saw \"Entwurf\" at index 1"},
        FailingScript{"unknown layer", "layer hide \"Keller\"",
                      "t.qmr:1: no layer \"Keller\" in the project (there are \"Wände\", \"Dach\")"},
        FailingScript{"alert", "load\nmenu 32502\n    click \"Abbrechen\"\nexpect alert 31018",
                      "t.qmr:4: expected alert 31018, saw no alert"},
        FailingScript{
            "no alert",
            "load\nmenu 32502\n    click \"Speichern\"\n    ok\n    click \"Abbrechen\"\n"
            "expect no-alert",
            "t.qmr:6: expected no alert, saw alert 31018 \"Bitte eine Ebenenkombination auswählen!\" \"\""},
        FailingScript{"call", "load\nmenu 32502\n    click \"Abbrechen\"\nexpect call HostModifyAttribute",
                      "t.qmr:4: expected HostModifyAttribute called, saw 0 calls"},
        FailingScript{"rows without a window", "expect rows \"Entwurf\"",
                      "t.qmr:1: expected rows \"Entwurf\", saw no window open"},
        FailingScript{"refusal that is none", "load\nmenu 32502\n    expect refused click \"Abbrechen\"",
                      "t.qmr:3: expected the toolkit to refuse click \"Abbrechen\", but it was done"},
        FailingScript{"menu before load", "menu 32502",
                      "t.qmr:1: no menu 32502 (no module is loaded: `load` loads the one qmr-host was given "
                      "(--apx), `load FILE` another)"},
        FailingScript{"always and times", "fault HostGetAttribute -5 times 2 always",
                      "t.qmr:1: \"always\" fails every call: it takes neither \"times\" nor \"after\""},
        FailingScript{"result before any message", "expect result 1",
                      "t.qmr:1: expected a palette result byte, saw no palette message sent yet"},
        FailingScript{"calls",
                      "load\nmenu 32502\n    click \"Abbrechen\"\nexpect calls HostEnumerateAttributes "
                      "HostGetAttribute",
                      "t.qmr:4: expected exactly the calls HostEnumerateAttributes, HostGetAttribute, saw "
                      "HostEnumerateAttributes(type 6)"},
        FailingScript{
            "calls in order",
            "load\nevent open-project\nexpect calls-in-order HostGetCurrentLayerCombination "
            "HostEnumerateAttributes",
            "t.qmr:3: expected the calls HostGetCurrentLayerCombination, HostEnumerateAttributes in this "
            "order (HostEnumerateAttributes not found after the ones before it), saw "
            "HostEnumerateAttributes(type 6), HostEnumerateAttributes(type 6), "
            "HostGetCurrentLayerCombination(), HostGetAttribute(type 6, index 1, name yes)"},
        FailingScript{
            "call arguments", "load\nevent open-project\nexpect call HostGetAttribute \"index 2\"",
            "t.qmr:3: expected HostGetAttribute with arguments containing \"index 2\" called, saw 1 calls: "
            "\"HostGetAttribute(type 6, index 1, name yes) -> 0 \\\"Entwurf\\\" count 2\""},
        FailingScript{
            "nothing written", "load\nexpect written HostModifyAttribute",
            "t.qmr:2: expected a record passed to HostModifyAttribute since the last action, saw none"},
        FailingScript{
            "written before the action",
            "load\nmenu 32502\n    select 1\n    click \"Speichern\"\nevent save-project\nexpect written "
            "HostModifyAttribute",
            "t.qmr:6: expected a record passed to HostModifyAttribute since the last action, saw none"},
        FailingScript{"entry",
                      "load\nmenu 32502\n    select \"Entwurf\"\n    click \"Speichern\"\nexpect entry "
                      "HostModifyAttribute \"Dach\" flags 0",
                      "t.qmr:5: expected the entry for layer 2 passed to HostModifyAttribute with flags 0, "
                      "saw flags 1"},
        FailingScript{"palettes", "load\nexpect palettes made 1", "t.qmr:2: expected 1 palettes made, saw 0"},
        FailingScript{
            "alert parameters",
            "load\nmenu 32502\n    click \"Speichern\"\n        expect alert 31018 parameters \"x\"",
            "t.qmr:4: expected alert 31018 with the parameters \"x\", saw alert 31018 \"Bitte eine "
            "Ebenenkombination auswählen!\" \"\""}));

TEST(ScriptRunner, AModalWindowTakesTheFollowingLinesUntilItCloses) {
    const Played played = Play("load\n"
                               "menu 32502\n"
                               "    expect front 31001\n"
                               "    select \"Entwurf\"\n"
                               "    say \"inside\"\n"
                               "    click \"Abbrechen\"\n"
                               "say \"after\"\n"
                               "expect window 31001 closed\n"
                               "expect front none\n");
    ASSERT_TRUE(played.result.passed) << played.result.failure << "\n" << played.transcript;
    const std::string& text = played.transcript;
    const std::size_t opened = text.find("win   opened modal 31001");
    // The line breaks on both sides make this match a line that consists of the narrated word
    // alone.
    const std::size_t inside = text.find("\ninside\n");
    const std::size_t closed = text.find("win   closed modal 31001");
    const std::size_t returned = text.find("ret   MenuCommandHandler");
    const std::size_t after = text.find("\nafter\n");
    // `npos` is the largest value of its type, so in the comparisons below a text that was not
    // found fails the one where it stands on the left.
    ASSERT_NE(opened, std::string::npos);
    EXPECT_LT(opened, inside);
    EXPECT_LT(inside, closed);
    EXPECT_LT(closed, returned);
    EXPECT_LT(returned, after);
}

TEST(ScriptRunner, AScriptThatEndsWhileAModalWaitsFailsAndTheWindowIsClosed) {
    const Played played = Play("load\nmenu 32502\n    select 1\n");
    EXPECT_FALSE(played.result.passed);
    EXPECT_NE(played.result.failure.find("t.qmr:2: "), std::string::npos) << played.result.failure;
    EXPECT_NE(played.result.failure.find("still open: no user action left"), std::string::npos)
        << played.result.failure;
    EXPECT_NE(played.transcript.find("win   closed modal 31001"), std::string::npos);
    EXPECT_NE(played.transcript.find("ret   ReleaseAddOn"), std::string::npos) << "the host did not quit";
    // Asked after `Play` has destroyed the runner and the host, so a window left open by either
    // would show here.
    EXPECT_TRUE(DG::Driver::WindowRef::All().empty());
}

TEST(ScriptRunner, AFailureInsideAModalStopsTheScriptAtThatLine) {
    const Played played = Play("load\n"
                               "menu 32502\n"
                               "    click \"Speichern\"\n"
                               "        expect alert 31019\n"
                               "        ok\n"
                               "    click \"Abbrechen\"\n"
                               "say \"never\"\n");
    EXPECT_FALSE(played.result.passed);
    // `rfind` with position 0 can match only at the start, which makes this a prefix test; the
    // alert's own text that follows is left open.
    EXPECT_EQ(played.result.failure.rfind("t.qmr:4: expected alert 31019, saw alert 31018", 0), 0u)
        << played.result.failure;
    EXPECT_EQ(played.transcript.find("never"), std::string::npos);
    EXPECT_NE(played.transcript.find("win   closed modal 31001"), std::string::npos);
}

// Also when the transcript lets go of what no check can ask for: the lines of an action stay until the next
// one begins, those its window's steps caused among them.
TEST(ScriptRunner, ChecksAfterAnActionSeeWhatItsWindowStepsCaused) {
    // The end of the script marks the boundary in both modes: after `say` alert 31018 can still be
    // asked for, while `event save-project` begins a new action, after which `expect no-alert`
    // holds.
    for (const bool forgetCheckedLines : {false, true}) {
        SCOPED_TRACE(forgetCheckedLines);
        const Played played = Play("load\n"
                                   "menu 32502\n"
                                   "    click \"Speichern\"\n"
                                   "        expect alert 31018\n"
                                   "        ok\n"
                                   "    expect alert 31018\n" // still within what "click" caused
                                   "    click \"Abbrechen\"\n"
                                   "expect alert 31018\n" // the menu command's window saw it
                                   "expect line \"MenuCommandHandler(\"\n"
                                   "expect no-call HostModifyAttribute\n"
                                   "say \"x\"\n"
                                   "expect alert 31018\n" // narration is no action
                                   "event save-project\n"
                                   "expect no-alert\n",
                                   forgetCheckedLines);
        EXPECT_TRUE(played.result.passed) << played.result.failure << "\n" << played.transcript;
    }
}

TEST(ScriptRunner, ALongSessionHoldsOnlyTheLinesOfTheLatestActions) {
    std::string script = "load\n";
    // Each round has two actions, so 150 rounds make 300. The check after `menu 32501` needs a
    // line of the action just done, so forgetting too early would fail the script and not merely
    // lower the count.
    for (int round = 0; round < 150; ++round)
        script += "event save-project\nexpect no-alert\nmenu 32501\nexpect call HostModifyAttribute\n";
    const Played played = Play(script, true);
    EXPECT_TRUE(played.result.passed) << played.result.failure;
    // More than 600 lines over 300 actions is about two for each, enough to show that the limit of
    // 40 below is not met merely because little was written.
    EXPECT_GT(played.linesAdded, 600u);
    EXPECT_LT(played.linesHeld, 40u);
}

// A source whose lines the test hands to the runner one at a time, as the shell does, but stopping at
// failures as a script does.
class NoLines : public Script::CommandSource {
public:
    // A modal window that asks for its next step gets none, which is how the test below brings
    // about "no user action left".
    std::optional<Script::Command> Next(const std::string&) override { return std::nullopt; }
    // Failures begin with this text, so the number handed to `Line` is the one the test finds in
    // them.
    std::string Where(const Script::Command& command) const override {
        return "t.qmr:" + std::to_string(command.line);
    }
    bool StopsAtFailure() const override { return true; }
    void Report(const std::string&) override {}
};

// The parsed result is dereferenced without a check, so `text` has to hold a command.
Script::Command Line(const std::string& text, std::size_t number) {
    return *Script::ParseLine(text, number);
}

TEST(ScriptRunner, AToolkitFailureFailsTheRunAtTheNextActionUnlessAnExpectClaimsIt) {
    for (const bool claimed : {false, true}) {
        Bench::Host host(SmallProject());
        Script::Runner runner(host, Script::RunnerOptions{QMR_MODULE_PATH, ".", nullptr});
        NoLines source;
        ASSERT_TRUE(runner.RunOne(Line("load", 1), source).passed);
        // The dialog finds no user action: the toolkit closes it and reports the failure.
        ASSERT_TRUE(runner.RunOne(Line("menu 32502", 2), source).passed);
        if (claimed) {
            ASSERT_TRUE(runner.RunOne(Line("expect failure \"no user action left\"", 3), source).passed);
        }
        const Script::RunResult next = runner.RunOne(Line("event save-project", 4), source);
        EXPECT_EQ(next.passed, claimed) << next.failure;
        if (!claimed) {
            EXPECT_EQ(next.failure.rfind("t.qmr:2: ", 0), 0u) << next.failure;
        }
        EXPECT_EQ(runner.Quit(source).passed, claimed);
    }
}

TEST(ScriptRunner, WhileAModalWaitsTheHostKeepsTheModuleAndItsMenus) {
    // Each of these would take away or replace the module or the project, or enter the module
    // again, while its menu command is still waiting for the window to close.
    for (const char* line :
         {"unload", "release", "load", "menu 32500", "project open sample", "project close"}) {
        const Played played =
            Play(std::string("load\nmenu 32502\n    ") + line + "\n    click \"Abbrechen\"\n");
        EXPECT_FALSE(played.result.passed) << line;
        EXPECT_EQ(played.result.failure.rfind("t.qmr:3: ", 0), 0u) << played.result.failure;
        EXPECT_NE(played.result.failure.find("modal window"), std::string::npos) << played.result.failure;
    }
}

} // namespace
