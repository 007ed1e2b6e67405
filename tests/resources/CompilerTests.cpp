// The resource compiler as the build runs it: what it makes of each form of the source language, and how
// it reports each kind of fault ("file:line: what is wrong", exit code 1, no output file left behind).

#include <RS/HostSide.hpp>
#include <RS/RS.hpp>
#include <RS/ResourceRecords.hpp>

#include <TestNames.hpp>
#include <TestPlatform.hpp>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct CompilerResult {
    // Is -1 when the process did not end by exiting, for instance when a signal stopped it, so
    // such a run can pass for neither success (0) nor a reported fault (1).
    int exitCode;
    std::string output; // stdout and stderr
};

// A fresh directory per case, holding the sources the case writes.
class CompilerRun {
public:
    // The name must differ between the runs of one program, since the constructor deletes whatever
    // an earlier run left under it. No destructor cleans up, so the files remain for a look after
    // a failure.
    explicit CompilerRun(const std::string& name)
        : directory(fs::path(testing::TempDir()) / ("qmr_rc_" + name)) {
        // Because the directory outlives the run, an old out.qmrres or an old source could
        // otherwise still be there and change the result.
        fs::remove_all(directory);
        fs::create_directories(directory);
    }

    std::string Write(const std::string& file, const std::string& text) const {
        std::ofstream(directory / file, std::ios::binary) << text;
        return (directory / file).generic_string();
    }

    void WriteBytes(const std::string& file, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(directory / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    CompilerResult Compile(const std::vector<std::string>& sources) const {
        std::vector<std::string> arguments = {"-o", Output(), "--depfile", Depfile()};
        for (const std::string& source : sources) {
            arguments.push_back((directory / source).generic_string());
        }
        const TestPlatform::ProgramResult run = TestPlatform::RunProgram(QMR_RC, arguments);
        return {run.exitCode, run.output};
    }

    std::string Output() const { return (directory / "out.qmrres").generic_string(); }
    std::string Depfile() const { return (directory / "out.qmrres.d").generic_string(); }
    std::string Path(const std::string& file) const { return (directory / file).generic_string(); }
    std::string Directory() const { return directory.generic_string(); }

private:
    fs::path directory;
};

// The eight signature bytes of a PNG and four zero bytes. It is no image that could be shown: the
// tests need just a file that is taken for a PNG and comes back byte for byte.
const std::vector<std::uint8_t> TinyPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};

// ---------------------------------------------------------------------------------------------------------

TEST(ResourceCompiler, CompilesEveryFormOfTheLanguage) {
    const CompilerRun run("forms");
    run.WriteBytes("i.png", TinyPng);
    run.Write("a.grc", "# a comment line\n"
                       "strings 0x10   # a comment after a statement\n"
                       "    \"mit # drin\"\n"
                       "    \"\\\"zitiert\\\" \\\\ und\\numbrochen\"\n"
                       "    \"\"\n"
                       "end\n"
                       "\n"
                       "alert 2\n"
                       "\tmain \"M\"\n"
                       "\ttitle \"T\"\n"
                       "\tbutton \"Ja\"\n"
                       "\tbutton \"Nein\"\n"
                       "\tbutton \"Abbrechen\"\n"
                       "end\n"
                       "dialog 3 palette \"P\" size 10 20 grow vertical\n"
                       "    item 5 text -4 -2 0 0\n"
                       "    item 2 edit 1 2 3 4 \"vorbelegt\" extra -7 2147483647\n"
                       "end\n");
    run.Write("b.grc", "identity 4 0xFFFFFFFF 0\n"
                       "icon 4 \"I4&96\" \"i.png\"\n"
                       "dialog 5 modal \"M\" size 1 1 grow horizontal\n"
                       "end\n");
    const CompilerResult result = run.Compile({"a.grc", "b.grc"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "");

    const GSResModule module = RSOpenResourceFile(run.Output().c_str());
    ASSERT_NE(module, InvalidResModule);
    const auto record = [&](GSResType type, GSResID id) {
        const void* data = nullptr;
        std::size_t size = 0;
        EXPECT_TRUE(RSGetResource(module, type, id, ResourceLanguage, &data, &size)) << id;
        return std::pair{data, size};
    };
    const auto [strings, stringsSize] = record(RS::StringListType, 16);
    EXPECT_EQ(RS::ParseStringListResource(strings, stringsSize),
              (std::vector<std::string>{"mit # drin", "\"zitiert\" \\ und\numbrochen", ""}));

    RS::AlertTemplate alert;
    alert.title = "T";
    alert.mainText = "M";
    alert.button1 = "Ja";
    alert.button2 = "Nein";
    alert.button3 = "Abbrechen";
    const auto [alertData, alertSize] = record(RS::AlertType, 2);
    EXPECT_EQ(RS::ParseAlertResource(alertData, alertSize), alert);

    const RS::DialogTemplate palette{
        RS::DialogKind::Palette,
        false,
        true,
        10,
        20,
        "P",
        {{5, RS::ItemKind::LeftText, -4, -2, 0, 0, "", {}},
         {2, RS::ItemKind::TextEdit, 1, 2, 3, 4, "vorbelegt", {-7, 2147483647}}}};
    const auto [paletteData, paletteSize] = record(RS::DialogType, 3);
    EXPECT_EQ(RS::ParseDialogResource(paletteData, paletteSize), palette);
    const auto [modalData, modalSize] = record(RS::DialogType, 5);
    const auto modal = RS::ParseDialogResource(modalData, modalSize);
    ASSERT_TRUE(modal);
    EXPECT_TRUE(modal->growsHorizontally && !modal->growsVertically && modal->items.empty());

    const auto [identity, identitySize] = record(RS::ModuleIdentityType, 4);
    EXPECT_EQ(RS::ParseModuleIdentityResource(identity, identitySize), (RS::ModuleIdentity{0xFFFFFFFF, 0}));
    const auto [icon, iconSize] = record(RS::IconType, 4);
    EXPECT_EQ(RS::ParseIconResource(icon, iconSize), TinyPng);
    RSRemoveModuleImageCache(module);

    // The build learns of every file the image depends on.
    std::ifstream depfile(run.Depfile());
    const std::string rule((std::istreambuf_iterator<char>(depfile)), std::istreambuf_iterator<char>());
    for (const char* input : {"a.grc", "b.grc", "i.png"}) {
        EXPECT_NE(rule.find(fs::path(run.Path(input)).lexically_normal().generic_string()), std::string::npos)
            << input << "\n"
            << rule;
    }
}

// ---------------------------------------------------------------------------------------------------------

struct FaultCase {
    // Shown in the failure trace and handed to TableRows::Selected to pick single cases.
    const char* name;
    // Some entries are special to the test loop: an empty text for a ".png" file stands for
    // TinyPng, a name ending in "/" becomes a folder, and "fehlt.grc" is passed to the compiler
    // without being written.
    std::vector<std::pair<std::string, std::string>> files; // written in order; all but "*.png" are compiled
    // The complete message without its final line break.
    std::string expected;                                   // "{dir}" stands for the case's directory
};

std::vector<FaultCase> FaultCases() {
    const std::string alert = "alert 5\n  title \"T\"\n  main \"M\"\n";
    // A device never ends. Windows' NUL is not told apart from a file by the C++ library there: it is refused
    // when reading it gives nothing.
    const std::string device = TestPlatform::IsWindows ? "NUL" : "/dev/zero";
    const std::string deviceRefused =
        TestPlatform::IsWindows ? "reading it failed" : "it is not a regular file";
    return {
        {"unknown keyword",
         {{"a.grc", "# resources\nmenu 1\n"}},
         "{dir}/a.grc:2: unknown keyword 'menu' (expected strings, alert, dialog, identity or icon)"},
        {"unknown alert field",
         {{"a.grc", "alert 5\n  titel \"T\"\nend\n"}},
         "{dir}/a.grc:2: unknown alert field 'titel' (expected title, main, detail or button)"},
        {"unknown dialog kind",
         {{"a.grc", "dialog 1 modeless \"D\" size 1 1\nend\n"}},
         "{dir}/a.grc:1: unknown dialog kind 'modeless' (expected modal or palette)"},
        {"unknown item kind",
         {{"a.grc", "dialog 1 modal \"D\" size 1 1\n  item 1 checkbox 0 0 1 1\nend\n"}},
         "{dir}/a.grc:2: unknown item kind 'checkbox' (expected button, listbox, text or edit)"},
        {"unknown growth",
         {{"a.grc", "dialog 1 modal \"D\" size 1 1 grow diagonal\nend\n"}},
         "{dir}/a.grc:1: unknown growth 'diagonal' (expected none, horizontal, vertical or both)"},
        {"not a number",
         {{"a.grc", "identity 1 abc 2\n"}},
         "{dir}/a.grc:1: bad number 'abc' for developer id: expected a whole number from 0 to 4294967295"},
        {"number out of range",
         {{"a.grc", "strings 40000\n  \"a\"\nend\n"}},
         "{dir}/a.grc:1: bad number '40000' for resource id: expected a whole number from 1 to 32767"},
        {"negative size",
         {{"a.grc", "dialog 1 modal \"D\" size 10 10\n  item 1 button 0 0 -1 5\nend\n"}},
         "{dir}/a.grc:2: bad number '-1' for width: expected a whole number from 0 to 32767"},
        {"missing value",
         {{"a.grc", "dialog 1 modal \"D\" size 10 10\n  item 1 button 0 0 10\nend\n"}},
         "{dir}/a.grc:2: missing height"},
        {"missing size clause",
         {{"a.grc", "dialog 1 modal \"D\"\nend\n"}},
         "{dir}/a.grc:1: missing 'size' after the dialog title"},
        {"alert without title",
         {{"a.grc", "alert 5\n  main \"M\"\n  button \"OK\"\nend\n"}},
         "{dir}/a.grc:1: alert 5 has no title text"},
        {"alert without button", {{"a.grc", alert + "end\n"}}, "{dir}/a.grc:1: alert 5 has no button"},
        {"fourth button",
         {{"a.grc", alert + "  button \"1\"\n  button \"2\"\n  button \"3\"\n  button \"4\"\nend\n"}},
         "{dir}/a.grc:7: an alert has at most 3 buttons"},
        {"field twice",
         {{"a.grc", alert + "  title \"U\"\nend\n"}},
         "{dir}/a.grc:4: 'title' appears twice in one alert"},
        {"empty string list", {{"a.grc", "strings 3\nend\n"}}, "{dir}/a.grc:1: strings 3 holds no string"},
        {"word where a string belongs",
         {{"a.grc", "strings 3\n  hallo\nend\n"}},
         "{dir}/a.grc:2: expected the text as a quoted string, found 'hallo'"},
        {"text after a statement",
         {{"a.grc", "identity 1 2 3 4\n"}},
         "{dir}/a.grc:1: unexpected '4' at the end of the line"},
        {"duplicate in one file",
         {{"a.grc", "strings 7\n  \"a\"\nend\n\nstrings 7\n  \"b\"\nend\n"}},
         "{dir}/a.grc:5: duplicate strings 7 (first defined at {dir}/a.grc:1)"},
        {"duplicate across files",
         {{"a.grc", "identity 9 1 2\n"}, {"b.grc", "\nidentity 9 1 2\n"}},
         "{dir}/b.grc:2: duplicate identity 9 (first defined at {dir}/a.grc:1)"},
        {"duplicate icon name",
         {{"i.png", ""}, {"a.grc", "icon 1 \"I1&96\" \"i.png\"\nicon 1 \"I1&96\" \"i.png\"\n"}},
         "{dir}/a.grc:2: duplicate icon 1 \"I1&96\" (first defined at {dir}/a.grc:1)"},
        {"duplicate item number",
         {{"a.grc", "dialog 1 modal \"D\" size 9 9\n  item 1 button 0 0 1 1\n  item 1 text 0 0 1 1\nend\n"}},
         "{dir}/a.grc:3: item 1 appears twice (first at line 2)"},
        {"bad UTF-8",
         {{"a.grc", "strings 1\n  \"Gr\xC3\x28\xC3\xB6\xC3\x9F\x65\"\nend\n"}},
         "{dir}/a.grc:2: the line is not valid UTF-8"},
        {"string not closed",
         {{"a.grc", "strings 1\n  \"offen\nend\n"}},
         "{dir}/a.grc:2: string is not closed: a '\"' is missing before the end of the line"},
        {"unknown escape",
         {{"a.grc", "strings 1\n  \"a\\tb\"\nend\n"}},
         "{dir}/a.grc:2: unknown escape '\\t' in a string (only \\n, \\\" and \\\\ are known)"},
        {"block not closed",
         {{"a.grc", "strings 1\n  \"a\"\n"}},
         "{dir}/a.grc:1: the strings block is not closed with 'end'"},
        {"block opened inside a block",
         {{"a.grc", alert + "strings 2\n"}},
         "{dir}/a.grc:4: 'end' missing: the alert block of line 1 is still open"},
        {"end without a block", {{"a.grc", "end\n"}}, "{dir}/a.grc:1: 'end' without an open block"},
        {"missing icon file",
         {{"a.grc", "icon 1 \"I1&96\" \"fehlt.png\"\n"}},
         "{dir}/a.grc:1: cannot read icon file 'fehlt.png': No such file or directory"},
        {"icon not a PNG",
         {{"gif.png", "GIF89a"}, {"a.grc", "icon 1 \"I1&96\" \"gif.png\"\n"}},
         "{dir}/a.grc:1: icon file 'gif.png' is not a PNG file"},
        {"empty icon name",
         {{"i.png", ""}, {"a.grc", "icon 1 \"\" \"i.png\"\n"}},
         "{dir}/a.grc:1: the icon name is empty"},
        {"icon path that names a folder",
         {{"a.grc", "icon 1 \"I1&96\" \".\"\n"}},
         "{dir}/a.grc:1: cannot read icon file '.': it is a folder"},
        {"icon path that names a device",
         {{"a.grc", "icon 1 \"I1&96\" \"" + device + "\"\n"}},
         "{dir}/a.grc:1: cannot read icon file '" + device + "': " + deviceRefused},
        {"missing source file",
         {{"fehlt.grc", ""}},
         "{dir}/fehlt.grc: cannot read the file: No such file or directory"},
        {"a folder as source", {{"ordner/", ""}}, "{dir}/ordner/: cannot read the file: it is a folder"},
    };
}

// Replaces each occurrence, as the messages on duplicates name the directory twice. The 5 is the
// length of "{dir}". The search restarts at the beginning each time, so the loop ends only if the
// directory itself does not contain that mark.
std::string Expand(std::string text, const std::string& directory) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        text.replace(at, 5, directory);
    }
    return text;
}

class ResourceCompilerFault : public testing::TestWithParam<FaultCase> {};

TEST_P(ResourceCompilerFault, ReportsEachFaultAtItsLineAndWritesNothing) {
    const FaultCase& c = GetParam();
    const CompilerRun run("fault_" + TestNames::Of(c.name));
    std::vector<std::string> sources;
    for (const auto& [file, text] : c.files) {
        if (file.ends_with(".png")) {
            run.WriteBytes(file,
                           text.empty() ? TinyPng : std::vector<std::uint8_t>(text.begin(), text.end()));
        } else {
            if (file.ends_with("/")) {
                fs::create_directories(run.Directory() + "/" + file);
            } else if (file != "fehlt.grc") {
                run.Write(file, text);
            }
            sources.push_back(file);
        }
    }
    // Outputs of an earlier, successful run must not survive a failed one.
    run.Write("out.qmrres", "alt");
    run.Write("out.qmrres.d", "alt");
    const CompilerResult result = run.Compile(sources);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, Expand(c.expected, run.Directory()) + "\n");
    EXPECT_FALSE(fs::exists(run.Output()));
    EXPECT_FALSE(fs::exists(run.Depfile()));
}

INSTANTIATE_TEST_SUITE_P(, ResourceCompilerFault, testing::ValuesIn(FaultCases()),
                         TestNames::ByMember<&FaultCase::name>());

} // namespace
