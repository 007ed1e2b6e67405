// The storyboard of a run and the picture command, against the real module, which serves here as something
// that opens windows: a picture whenever the screen changed, the lines between them, a failed run's board
// ending at its failing line.
#include <Bench/Host.hpp>
#include <Bench/ProjectFile.hpp>
#include <DG/Picture.hpp>
#include <Script/Lexer.hpp>
#include <Script/Runner.hpp>
#include <Storyboard/Recorder.hpp>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class StoryboardTest : public testing::Test {
protected:
    void SetUp() override {
        // The running test's name becomes part of the path, so tests that run side by side in
        // separate processes do not delete each other's files.
        folder =
            fs::temp_directory_path() /
            ("qmr-storyboard-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left. The folder is not created here: a test that
        // writes into it before a page or run does has to create it first.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Plays `text` as "t.qmr" on the sample project, recording its storyboard into the page.
    Script::RunResult Play(Storyboard::Page& page, const std::string& text) {
        // Each call gets a host of its own, so no windows or transcript lines carry over from one
        // played script to the next.
        Bench::Host host(Bench::SampleProject());
        Script::RunResult result;
        Script::RunnerOptions options{QMR_MODULE_PATH, folder, nullptr};
        options.pictureScale = 1.0;
        Script::Runner runner(host, options);
        Script::ProgramSource source(Script::ParseProgram(text, "t.qmr"));
        // The recorder wraps the source and is handed to the runner in its place. That is how it
        // can follow each step, while the transcript gives it the lines written in between.
        Storyboard::Recorder recorder(page, "t.qmr", source, host.GetTranscript());
        result = runner.Run(recorder);
        // Needs the result, so it comes after Run, and it must come before the page is written,
        // since the verdict and the lines after the last picture belong to the finished story.
        recorder.Finish(result);
        return result;
    }

    // Binary mode keeps the bytes of a PNG as they are. A file that cannot be opened reads as
    // empty text, so the expectations on its content fail.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Shared by the page, the runner and the checks: a relative name in a picture command and a
    // frame's file name are both looked up in here.
    fs::path folder;
};

// Gives each window as its kind and id, such as "palette 31000". The order of the frame's windows
// is kept, so comparing the lists also checks which window lies in front of which.
std::vector<std::string> Names(const Storyboard::Frame& frame) {
    std::vector<std::string> names;
    for (const DG::Driver::WindowModel& window : frame.windows)
        names.push_back(std::string(DG::Driver::KindName(window.kind)) + " " + std::to_string(window.id));
    return names;
}

// The tests below refer to these lines by number, so adding or removing a line shifts the expected
// steps, the picture names and the "t.qmr:5" references.
const char* const DialogRun = "load\n"                      // 1
                              "event open-project\n"        // 2
                              "menu \"Quillmere\"\n"        // 3: the palette comes up
                              "expect menu 32500 flags 2\n" // 4: nothing changes on screen
                              "menu \"Quillmere...\"\n"     // 5: the dialog opens in front
                              "    click \"Speichern\"\n"   // 6: nothing selected: alert 31018
                              "    ok\n"                    // 7
                              "    select 2\n"              // 8: the dialog's row 2
                              "    click \"Abbrechen\"\n"   // 9: the dialog closes
                              "say \"fertig\"\n";           // 10

TEST_F(StoryboardTest, TakesAPictureWheneverTheScreenChangesWithTheLinesThatLedThere) {
    Storyboard::Page page({folder, 1.0});
    // Stops here if the run failed, because the checks below index into frames that only a
    // complete run produces.
    ASSERT_TRUE(Play(page, DialogRun).passed);
    ASSERT_EQ(page.Stories().size(), 1u);
    const Storyboard::Story& story = page.Stories().front();

    using Screen = std::vector<std::string>;
    // Steps and screens are collected first and compared as whole lists, so that a failure shows
    // the entire sequence and not just the first frame that differs.
    std::vector<std::size_t> steps;
    std::vector<Screen> screens;
    for (const Storyboard::Frame& frame : story.frames) {
        steps.push_back(frame.step);
        screens.push_back(Names(frame));
        EXPECT_TRUE(fs::exists(folder / frame.file)) << frame.file;
        // The step is padded to three digits: step 3 gives "t-003.png", and a step 10 would give
        // "t-010.png". The padding written here holds up to step 99.
        EXPECT_EQ(frame.file,
                  "t-" + std::string(frame.step < 10 ? "00" : "0") + std::to_string(frame.step) + ".png");
    }
    // Steps 1 and 2 open no window, step 4 only checks and step 10 only narrates, so none of them
    // has a picture.
    EXPECT_EQ(steps, (std::vector<std::size_t>{3, 5, 6, 7, 8, 9}));
    // Steps 7 and 8 list the same windows. Step 8 still has its own picture because the selection
    // changed, which the names cannot show, hence the check of the list that follows.
    EXPECT_EQ(screens, (std::vector<Screen>{{"palette 31000"},
                                            {"palette 31000", "modal 31001"},
                                            {"palette 31000", "modal 31001", "alert 31018"},
                                            {"palette 31000", "modal 31001"},
                                            {"palette 31000", "modal 31001"},
                                            {"palette 31000"}}));
    // Frame 4 is the picture of step 8, and window 1 is the dialog in front of the palette; both
    // indexes count from 0.
    EXPECT_EQ(story.frames[4].windows[1].items[2].list.selected, 2) << "the picture shows the selection";
    // The lines that led to the dialog's picture: the check of step 4 and the menu command of step 5.
    ASSERT_EQ(story.frames[1].ledHere.size(), 2u);
    EXPECT_EQ(story.frames[1].ledHere[0].command, "expect menu 32500 flags 2");
    EXPECT_EQ(story.frames[1].ledHere[1].where, "t.qmr:5");
    EXPECT_EQ(story.frames[1].ledHere[1].lines.front().Format(), "user  menu \"Quillmere...\"");
    // After the last picture: the narration, then the host quitting without a line of the script.
    ASSERT_EQ(story.after.size(), 2u);
    EXPECT_EQ(story.after[0].command, "say \"fertig\"");
    // Script lines count from 1, so step 0 marks an entry that belongs to no line of the script.
    EXPECT_EQ(story.after[1].step, 0u);
    EXPECT_FALSE(story.after[1].lines.empty());

    const std::string html = Read(page.Write());
    EXPECT_NE(html.find("t.qmr passed</strong>: 6 pictures"), std::string::npos);
    // Each search starts where the previous piece was found, so the loop checks the order of the
    // pieces and not just their presence. When a piece is missing, the position stays put and the
    // remaining pieces are still checked.
    std::size_t at = 0;
    for (const char* piece :
         {"menu &quot;Quillmere&quot;", "t-003.png", "t.qmr:5", "t-005.png", "click &quot;Speichern&quot;",
          "alert 31018", "t-006.png", "t-009.png", "fertig"}) {
        const std::size_t found = html.find(piece, at);
        EXPECT_NE(found, std::string::npos) << piece << " is not where it belongs";
        at = found == std::string::npos ? at : found;
    }
    // The picture is embedded as a data URL, so the page can be shown without the PNG files beside
    // it.
    EXPECT_NE(html.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos)
        << "the page holds its pictures";
}

TEST_F(StoryboardTest, AFailedRunsStoryboardEndsAtTheFailingLineAndThePageSaysSoFirst) {
    Storyboard::Page page({folder, 1.0});
    const Script::RunResult result = Play(page, "load\n"
                                                "event open-project\n"
                                                "menu \"Quillmere...\"\n"
                                                "    click \"Speichern\"\n"
                                                "    expect alert 31021\n" // 5: it is 31018
                                                "    ok\n"
                                                "    click \"Abbrechen\"\n"
                                                "menu \"Quillmere\"\n");
    ASSERT_FALSE(result.passed);
    const Storyboard::Story& story = page.Stories().front();
    // Only step 3, the dialog, and step 4, the alert, changed the screen. The run stops at step 5,
    // so the clicks and the menu command after it add no frames.
    ASSERT_EQ(story.frames.size(), 2u);
    EXPECT_EQ(story.frames.back().step, 4u);
    EXPECT_EQ(Names(story.frames.back()), (std::vector<std::string>{"modal 31001", "alert 31018"}))
        << "the last picture shows what the failing line saw";
    // front() and back() on an empty vector are undefined, so the test must stop here if nothing
    // was recorded.
    ASSERT_FALSE(story.after.empty());
    EXPECT_EQ(story.after.front().where, "t.qmr:5");
    EXPECT_EQ(story.after.back().where, "t.qmr:5") << "no line after the failing one ran";

    const std::string html = Read(page.Write());
    const std::size_t verdict = html.find("t.qmr failed</strong>: t.qmr:5: expected alert 31021");
    ASSERT_NE(verdict, std::string::npos) << html.substr(0, 2000);
    EXPECT_LT(verdict, html.find("<figure")) << "the failure comes first";
    EXPECT_NE(html.find("<div class=\"step failing\"><span class=\"where\">t.qmr:5</span>"),
              std::string::npos);
}

TEST_F(StoryboardTest, ThePictureCommandDrawsTheWindowIntoTheFileItNames) {
    // SetUp leaves the folder absent and this test uses no page, so it is created before the
    // picture command writes into it.
    fs::create_directories(folder);
    Bench::Host host(Bench::SampleProject());
    Script::RunnerOptions options{QMR_MODULE_PATH, folder, nullptr};
    options.pictureScale = 1.5;
    Script::Runner runner(host, options);
    // Every call uses the same runner and host, so a later script finds the windows the earlier
    // one left open. Each text is parsed as a new program, so its line numbers start at 1 again.
    const auto run = [&](const std::string& text) {
        Script::ProgramSource source(Script::ParseProgram(text, "t.qmr"));
        return runner.Run(source);
    };
    ASSERT_TRUE(run("load\nevent open-project\nmenu \"Quillmere\"\npicture \"palette.svg\" in 31000\n"
                    "picture \"palette.png\"\n")
                    .passed);
    const std::string svg = Read(folder / "palette.svg");
    // The scale applies to the outer size only: 162 * 1.5 = 243 and 268 * 1.5 = 402, while the
    // viewBox keeps the window's own units.
    EXPECT_NE(svg.find("width=\"243\" height=\"402\" viewBox=\"0 0 162 268\""), std::string::npos)
        << "the palette at the run's scale";
    EXPECT_NE(svg.find(">Ebenenkombination</text>"), std::string::npos);
    // A PNG file starts with one non-ASCII byte followed by the letters "PNG", so the comparison
    // skips the first byte.
    EXPECT_EQ(Read(folder / "palette.png").substr(1, 3), "PNG");
    // The second picture command named no window; the note shows that it drew the palette.
    EXPECT_TRUE(host.GetTranscript().Contains(Bench::LineKind::Note,
                                              "picture of palette 31000 \"Quillmere\" in \"palette.png\""));

    // The palette is still open from the run before, but the dialog 31001 was never opened, so the
    // command has nothing to draw.
    const Script::RunResult none = run("picture \"x.png\" in 31001\n");
    EXPECT_EQ(none.failure, "t.qmr:1: no window to draw: no such window");
}

TEST_F(StoryboardTest, ThePictureCommandSaysWhatIsWrongWithItsFile) {
    Bench::Host host(Bench::SampleProject());
    // The output folder does not exist either, yet the failure expected below is the one about the
    // file name's ending.
    Script::Runner runner(host, Script::RunnerOptions{QMR_MODULE_PATH, folder / "missing", nullptr});
    Script::ProgramSource source(Script::ParseProgram(
        "load\nevent open-project\nmenu \"Quillmere\"\npicture \"palette.gif\"\n", "t.qmr"));
    EXPECT_EQ(runner.Run(source).failure, "t.qmr:4: cannot write the picture to " +
                                              (folder / "missing" / "palette.gif").string() +
                                              ": the file name must end in .svg or .png");
}

// The code points of a UTF-8 text; nothing when it is not UTF-8.
std::optional<std::u32string> CodePoints(const std::string& text) {
    std::u32string points;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The chain tests from the highest range down, so the order of the conditions matters.
        // Bytes 0x80 to 0xC1 get length 0: they are continuation bytes or could only start an
        // overlong two-byte form.
        const std::size_t length = lead < 0x80    ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC2 ? 2
                                                  : 0;
        // Checked before the loop below reads the following bytes, so a sequence cut off at the
        // end of the text is refused and not read past.
        if (length == 0 || at + length > text.size())
            return std::nullopt;
        // The mask keeps the payload bits of the lead byte, 0x1F for two bytes, 0x0F for three and
        // 0x07 for four. For "ä", the bytes C3 A4, this leaves 3.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: for "ä", (3 << 6) | 0x24 gives 0xE4.
            point = (point << 6) | (next & 0x3F);
        }
        points += point;
        at += length;
    }
    return points;
}

// tinyxml2 checks that the document is well formed, not that it holds only the characters XML allows: this
// is the first character, or character reference, that XML 1.0 does not allow, or nothing.
std::optional<std::string> FirstForbiddenCharacter(const std::string& xml) {
    // 0x7F passes, which is why the last test expects it as a character reference, while 0x02 has
    // to become a visible escape. Surrogates, U+FFFE and U+FFFF fall into the gaps between the
    // ranges.
    const auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
               (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    };
    const std::optional<std::u32string> text = CodePoints(xml);
    if (!text)
        return "a byte that is not UTF-8";
    for (std::size_t at = 0; at < text->size(); ++at) {
        // Both numbers are decimal and the position counts code points, not bytes: an escape
        // character 0x1B at index 5 is reported as "U+27 at 5".
        if (!allowed((*text)[at]))
            return "U+" + std::to_string(unsigned((*text)[at])) + " at " + std::to_string(at);
    }
    // A reference such as "&#1;" is spelt with allowed characters only, so the loop above cannot
    // notice it; the value it stands for has to be checked separately.
    for (std::size_t at = xml.find("&#"); at != std::string::npos; at = xml.find("&#", at + 1)) {
        const bool hex = xml.compare(at + 2, 1, "x") == 0;
        // The digits start after "&#x" or "&#", and stoul stops at the semicolon: "&#x7f;" is read
        // from offset 3 in base 16 and gives 0x7F.
        if (!allowed(char32_t(std::stoul(xml.substr(at + (hex ? 3 : 2), 8), nullptr, hex ? 16 : 10))))
            return "the reference " + xml.substr(at, 10) + " at byte " + std::to_string(at);
    }
    return std::nullopt;
}

// Names with characters that XML cannot hold, as a project file may give them: every window that shows them
// is drawn, its SVG read by an XML parser and its PNG rasterised, and the picture shows each as an escape.
TEST_F(StoryboardTest, NamesThatXmlCannotHoldAreDrawnAsVisibleEscapes) {
    fs::create_directories(folder);
    std::ofstream(folder / "names.json") << R"({"layers": [{"name": "W\u0001nde"}, {"name": "Dach"}],
        "combinations": [{"name": "Null\u0000Byte", "states": [{"layer": "W\u0001nde"}]},
                         {"name": "Escape\u001b[1m", "states": [{"layer": "Dach"}]},
                         {"name": "Keine\ufffe", "states": []}, {"name": "Auch\uffffkeine", "states": []},
                         {"name": "Tab\tbleibt", "states": []}]})";
    Storyboard::Page page({folder, 1.0});
    // The path goes through Quote because it becomes a string in the script's text. The typed
    // name, in contrast, holds the raw bytes 0x7F and 0x02.
    const Script::RunResult result =
        Play(page, "project open " + Script::Quote((folder / "names.json").string()) +
                       "\nload\nevent open-project\nmenu \"Quillmere\"\n"
                       "picture \"palette.svg\"\nclick \"Neu...\"\n"
                       "    type \"Neu\x7f\x02\"\n    picture \"name.svg\"\n"
                       "    click \"Abbrechen\"\nmenu \"Quillmere...\"\n"
                       "    picture \"dialog.svg\"\n    click \"Abbrechen\"\n");
    ASSERT_TRUE(result.passed) << result.failure;
    // Parsing proves the markup well formed, the scan covers the characters the parser lets
    // through, and ToPng shows that the same text can be rasterised. The trace adds the file name
    // to each failure.
    const auto shows = [&](const char* file, std::initializer_list<const char*> texts) {
        SCOPED_TRACE(file);
        const std::string svg = Read(folder / file);
        tinyxml2::XMLDocument document;
        EXPECT_EQ(document.Parse(svg.c_str(), svg.size()), tinyxml2::XML_SUCCESS) << document.ErrorStr();
        EXPECT_EQ(FirstForbiddenCharacter(svg), std::nullopt);
        for (const char* text : texts)
            EXPECT_NE(svg.find(text), std::string::npos) << text << " in\n" << svg;
        EXPECT_FALSE(DG::Driver::ToPng({svg, 100, 100}).empty());
    };
    // The enclosing > and < make sure that the name is the whole text of its element. The tab
    // stays as it is because XML allows it.
    const std::initializer_list<const char*> names = {">Null\\x00Byte<", ">Escape\\x1B[1m<", ">Keine\\uFFFE<",
                                                      ">Auch\\uFFFFkeine<", ">Tab\tbleibt<"};
    shows("palette.svg", names);
    shows("dialog.svg", names);
    // XML can hold 0x7F, so it stays in the text as a reference; 0x02 is not allowed even as a
    // reference and appears as a backslash escape.
    shows("name.svg", {"Neu&#x7f;\\x02"});
    // Every change of the screen has its picture, as `run --pictures` draws them.
    ASSERT_EQ(page.Stories().size(), 1u);
    // The palette, the name dialog, the typed text, its cancelling, the second dialog and its
    // cancelling make six. The three picture commands change nothing on screen and add no frame.
    EXPECT_EQ(page.Stories().front().frames.size(), 6u);
    for (const Storyboard::Frame& frame : page.Stories().front().frames)
        EXPECT_EQ(Read(folder / frame.file).substr(1, 3), "PNG") << frame.file;
}

} // namespace
