/*
 * Checks how project files are read, refused and written. Most cases start from one good text,
 * break one spot of it and compare the whole error message, so the line numbers in the messages
 * are the lines of that text. Further tests feed the parser texts of extreme size or depth, go
 * through files on disk, and save a project to see that loading gives the same one back.
 * ParseProject is given a name for its text, and that name opens the error messages.
 */
#include "ProbeSupport.hpp"

#include <Bench/ProjectFile.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace Bench;

namespace {

// A hand-written project, one field a line where it matters, so that each case below can break one line.
const char* const GoodFile = R"({
  "shared": true,
  "current": "Erdgeschoss",
  "layers": [
    {"name": "Wände", "flags": ["locked"], "group": 1},
    {"name": "Dach", "flags": 1, "group": 2},
    {"name": "Möblierung",
     "flags": ["wireframe", 65536]}
  ],
  "combinations": [
    {"name": "Erdgeschoss", "reserved": true,
     "states": [{"layer": "Wände", "flags": ["hidden"], "group": 3},
                {"layer": 2, "flags": []}]},
    {"name": "Leer", "count": 5}
  ]
}
)";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws for a position of npos, hence the check before it.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

const std::string HugeWord(100000, 'x');
// What a message shows of HugeWord: the first 60 bytes, the ellipsis, then the full length.
const std::string HugeShown = std::string(60, 'x') + "… (100000 bytes)";
const std::string HugeDigits(100000, '9');

TEST(BenchProjectFile, ReadsWhatAPersonWrites) {
    const Project project = ParseProject(GoodFile, "good.json");
    ASSERT_EQ(project.Layers().size(), 3u);
    EXPECT_EQ(project.Layers()[0].flags, API_LayerFlag_Locked);
    // A list of flags may mix names and numbers, which are combined: "wireframe" and 65536 give
    // the wireframe bit and 0x10000.
    EXPECT_EQ(project.Layers()[2].flags, API_LayerFlag_Wireframe | 0x10000u);
    EXPECT_EQ(project.Layers()[2].intersectionGroup, 1) << "the group defaults to 1";
    EXPECT_TRUE(project.IsShared());
    const LayerCombination* ground = project.FindCombination(GS::UniString("Erdgeschoss"));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(project.CurrentCombination(), ground->index);
    EXPECT_TRUE(ground->reserved);
    EXPECT_EQ(ground->layerCount, 2) << "the count defaults to the number of states";
    // The file names this state's layer "Wände"; the project holds it under that layer's index, 1.
    ASSERT_NE(ground->FindState(1), nullptr);
    EXPECT_EQ(ground->FindState(1)->flags, API_LayerFlag_Hidden);
    EXPECT_EQ(ground->FindState(1)->intersectionGroup, 3);
    // Applying "Erdgeschoss" would have made "Wände" hidden and moved it to group 3. It still has
    // the locked flag of its own entry.
    EXPECT_EQ(project.Layers()[0].flags, API_LayerFlag_Locked)
        << "loading does not apply the current combination";
    // "Leer" lists no states, yet its stated count of 5 is kept: the count is not checked against
    // the states.
    EXPECT_EQ(project.FindCombination(GS::UniString("Leer"))->layerCount, 5);
}

// The current combination is named before the combinations, and a state names "Dach" before the
// layers are listed. Names can therefore be resolved only after the whole text has been read, not
// while going through it.
TEST(BenchProjectFile, TheFieldsOfTheFileMayComeInAnyOrder) {
    const Project project = ParseProject(R"({"current": "Alle", "next": {"layer": 9},
        "combinations": [{"states": [{"flags": ["hidden"], "layer": "Dach"}], "name": "Alle"}],
        "layers": [{"index": 4, "group": 2, "name": "Dach"}], "shared": true})",
                                         "any.json");
    ASSERT_EQ(project.Layers().size(), 1u);
    EXPECT_EQ(project.Layers()[0].intersectionGroup, 2);
    ASSERT_EQ(project.Combinations().size(), 1u);
    EXPECT_EQ(project.CurrentCombination(), project.Combinations()[0].index);
    ASSERT_NE(project.Combinations()[0].FindState(4), nullptr);
    EXPECT_EQ(project.Combinations()[0].FindState(4)->flags, API_LayerFlag_Hidden);
    // The file's own counter wins: the highest layer has index 4, yet the next one will get 9.
    EXPECT_EQ(project.NextLayerIndex(), 9);
    EXPECT_TRUE(project.IsShared());
}

// One broken file. `what` names the test, and `message` is the complete error text, not a part of
// it.
struct FileError {
    const char* what;
    std::string text;
    std::string message;
};

std::vector<FileError> FileErrors() {
    // The shortened texts count bytes of what is shown, path included: for the huge field,
    // "layers[1]." takes 10 of the 60 bytes, which leaves 50 for the key, and the length is 10 +
    // 100000 = 100010. The huge number is a 1 and 100000 nines, so 59 nines follow the 1 and the
    // length is 100001. An index may go up to 2147483646 but a counter one further, since a
    // counter names the index after the last one used.
    return {
        {"flags of the wrong kind", Replaced(GoodFile, R"("flags": 1,)", R"("flags": "hidden",)"),
         R"(good.json:6: layers[1].flags: expected a number or a list of "hidden"/"locked"/"wireframe")"},
        {"an unknown flag", Replaced(GoodFile, R"(["wireframe", 65536])", R"(["wireframe", "dashed"])"),
         R"(good.json:8: layers[2].flags[1]: unknown flag "dashed" (expected "hidden", "locked" or "wireframe"))"},
        {"a layer without a name", Replaced(GoodFile, R"({"name": "Dach", )", "{"),
         R"(good.json:6: layers[1]: missing "name")"},
        {"a misspelt field", Replaced(GoodFile, R"("group": 2)", R"("gruppe": 2)"),
         "good.json:6: layers[1].gruppe: unknown field (expected one of name, index, flags, group)"},
        {"a name twice in other case", Replaced(GoodFile, R"("name": "Dach")", R"("name": "WÄNDE")"),
         R"(good.json:6: layers[1]: a layer named "Wände" exists already (index 1))"},
        {"an index twice", Replaced(GoodFile, R"("group": 2})", R"("group": 2, "index": 1})"),
         R"(good.json:6: layers[1]: two layers have the index 1)"},
        {"a state of an unknown layer", Replaced(GoodFile, R"("layer": 2,)", R"("layer": "Keller",)"),
         R"(good.json:13: combinations[0].states[1].layer: no layer is named "Keller")"},
        {"a current combination that is not there",
         Replaced(GoodFile, R"("current": "Erdgeschoss")", R"("current": "Keller")"),
         R"(good.json:3: current: no layer combination is named "Keller")"},
        {"a state flag beyond 16 bits",
         Replaced(GoodFile, R"("flags": ["hidden"], "group": 3)", R"("flags": 65536, "group": 3)"),
         "good.json:12: combinations[0].states[0].flags: expected a number from 0 to 65535"},
        {"a key given twice", Replaced(GoodFile, R"("group": 2})", R"("group": 2, "group": 3})"),
         "good.json:6: layers[1].group: appears twice"},
        {"a key given twice among many",
         Replaced(GoodFile, R"("group": 2})",
                  R"("group": 2, "a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "name": "X"})"),
         "good.json:6: layers[1].name: appears twice"},
        {"a key given twice after another error",
         Replaced(Replaced(GoodFile, R"("group": 2})", R"("gruppe": 2})"), R"("reserved": true)",
                  R"("reserved": true, "reserved": false)"),
         "good.json:11: combinations[0].reserved: appears twice"},
        {"two misspelt fields", Replaced(GoodFile, R"("group": 2})", R"("zahl": 1, "gruppe": 2})"),
         "good.json:6: layers[1].gruppe: unknown field (expected one of name, index, flags, group)"},
        {"a negative index", Replaced(GoodFile, R"({"name": "Leer", )", R"({"name": "Leer", "index": -3, )"),
         "good.json:14: combinations[1].index: expected a number from 1 to 2147483646"},
        {"an index the host cannot hand out",
         Replaced(GoodFile, R"({"name": "Dach", )", R"({"name": "Dach", "index": 2147483647, )"),
         "good.json:6: layers[1].index: expected a number from 1 to 2147483646"},
        {"a counter beyond the last index",
         Replaced(GoodFile, R"("shared": true,)", R"("shared": true, "next": {"combination": 2147483648},)"),
         "good.json:2: next.combination: expected a number from 1 to 2147483647"},
        {"a number out of range", Replaced(GoodFile, R"("flags": 1,)", R"("flags": 1e400,)"),
         "good.json:6: the number 1e400 is out of range"},
        {"a number out of range inside a key's value",
         Replaced(GoodFile, R"("group": 3})", R"("group": -1e999})"),
         "good.json:12: the number -1e999 is out of range"},
        {"too deep",
         Replaced(GoodFile, R"("flags": 1,)",
                  R"("flags": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]],)"),
         "good.json:6: values are nested more than 32 deep"},
        {"a syntax error", Replaced(GoodFile, R"("group": 1},)", R"("group": 1}})"),
         "good.json:5: syntax error while parsing array - unexpected '}'; expected ']'"},
        // A name, key or number of 100 KB is shown by its first 60 bytes and its length.
        {"a huge name twice",
         Replaced(Replaced(GoodFile, R"("Wände")", '"' + HugeWord + '"'), R"("Dach")", '"' + HugeWord + '"'),
         "good.json:6: layers[1]: a layer named \"" + HugeShown + "\" exists already (index 1)"},
        {"a state of a layer with a huge name",
         Replaced(GoodFile, R"("layer": 2,)", "\"layer\": \"" + HugeWord + "\","),
         "good.json:13: combinations[0].states[1].layer: no layer is named \"" + HugeShown + "\""},
        {"a huge field", Replaced(GoodFile, R"("group": 2})", "\"" + HugeWord + "\": 2}"),
         "good.json:6: layers[1]." + std::string(50, 'x') +
             "… (100010 bytes)"
             ": unknown field (expected one of name, index, flags, group)"},
        {"a huge number out of range",
         Replaced(GoodFile, R"("flags": 1,)", "\"flags\": 1" + HugeDigits + ","),
         "good.json:6: the number 1" + HugeDigits.substr(0, 59) + "… (100001 bytes) is out of range"},
        {"not an object", "[1, 2]",
         "good.json:1: expected an object with the fields shared, current, next, layers, combinations"},
        {"an empty file", "",
         "good.json:1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal"},
    };
}

class BenchProjectFileError : public testing::TestWithParam<FileError> {};

TEST_P(BenchProjectFileError, ErrorsNameTheLineAndTheField) {
    const FileError& each = GetParam();
    // A plain try block rather than EXPECT_THROW, because the message has to be compared as well.
    // An exception of another type is not caught here and fails the test.
    try {
        ParseProject(each.text, "good.json");
        ADD_FAILURE() << "no error";
    } catch (const ProjectFileError& error) {
        EXPECT_EQ(std::string(error.what()), each.message);
    }
}

// The prefix is left empty, so the test names come from the suite and `what` alone. googletest
// wants the names within a suite to be distinct, which a new case has to respect.
INSTANTIATE_TEST_SUITE_P(, BenchProjectFileError, testing::ValuesIn(FileErrors()),
                         TestNames::ByMember<&FileError::what>());

// Texts that used to crash, hang or throw past the bench's error type: each is one error of the file.
TEST(BenchProjectFile, HugeOrDeepTextsAreErrorsOfTheFile) {
    // `ending` is compared with the end of the message only.
    const struct {
        const char* what;
        std::string text;
        const char* ending;
    } cases[] = {
        {"30,000 nested arrays", std::string(30000, '[') + std::string(30000, ']'),
         "big.json:1: values are nested more than 32 deep"},
        {"200,000 nested objects",
         [] {
             std::string text;
             for (int i = 0; i < 200000; ++i)
                 text += "{\"a\":\n";
             // The innermost value and the closing braces make this complete JSON, so its depth is
             // the only thing to refuse.
             return text + "1" + std::string(200000, '}');
         }(),
         "big.json:33: values are nested more than 32 deep"},
        {"more than the largest file", std::string(MaxProjectFileBytes + 1, ' '),
         "big.json: the file has more than the 67108864 bytes a project file may have"},
    };
    for (const auto& each : cases) {
        // These cases share one test, so the trace tells which of them a failure belongs to.
        SCOPED_TRACE(each.what);
        try {
            ParseProject(each.text, "big.json");
            ADD_FAILURE() << "no error";
        } catch (const ProjectFileError& error) {
            EXPECT_TRUE(std::string(error.what()).ends_with(each.ending)) << error.what();
        }
    }
}

// 100,000 layers, listed from the highest index down, used to take minutes: names are now checked without
// comparing each with every other, and the list is not reordered one insertion at a time. (How fast it is
// the benchmarks measure.)
TEST(BenchProjectFile, ManyLayersInAnyOrderLoad) {
    constexpr int count = 100000;
    std::string text = "{\"layers\": [\n";
    // The layers run from index 100000 down to 1, the worst order for a list that is kept
    // ascending.
    for (int index = count; index >= 1; --index)
        text += "{\"name\": \"Ebene " + std::to_string(index) + "\", \"index\": " + std::to_string(index) +
                "},\n";
    // This last layer has no index and no trailing comma, so it closes the list and takes the
    // default.
    text += "{\"name\": \"Ebene 0\"}]}\n";
    const Project project = ParseProject(text, "many.json");
    ASSERT_EQ(project.Layers().size(), count + 1u);
    // The layer with index 1 stands near the end of the text, yet it comes first here: the project
    // holds its layers ascending by index.
    EXPECT_EQ(project.Layers().front().index, 1);
    EXPECT_EQ(project.FindLayer(GS::UniString("EBENE 7"))->index, 7);
    // The default is one above the highest index given, 100000 + 1, although the name says 0.
    EXPECT_EQ(project.FindLayer(GS::UniString("ebene 0"))->index, count + 1) << "the default index";
}

TEST(BenchProjectFile, SavingAndLoadingGivesTheSameProjectWithItsCounters) {
    Project project = ParseProject(GoodFile, "good.json");
    // "Weg" takes index 4 and goes again, which leaves 3 as the highest layer. Were the counter
    // worked out from the layers left, index 4 would be given a second time; so the saved text has
    // to carry it. The combination below does the same for the other counter.
    project.DeleteLayer(project.AddLayer("Weg"));
    project.DeleteCombination(project.AddCombination("Auch weg", {}));
    // Values a person would hardly write but a module may store: a negative group here, and below
    // a flags word with only its top bit set and a count of 17 for a single state. Saving must
    // lose none of them.
    std::vector<LayerState> odd = {{1, {0x0100, 0, -2}}};
    // The project is shared, so this works only because the file marks combination 1 as reserved.
    ASSERT_EQ(project.ModifyCombination(1, nullptr, 0x8000'0000u, 17, &odd), NoError);

    const std::string saved = ProjectToJson(project);
    const Project loaded = ParseProject(saved, "saved.json");

    // Comparing the two texts covers whatever ProjectToJson writes, without a comparison for each
    // field.
    EXPECT_EQ(ProjectToJson(loaded), saved);
    EXPECT_EQ(loaded.NextLayerIndex(), project.NextLayerIndex()) << "a deleted layer's index stays used";
    EXPECT_EQ(loaded.NextCombinationIndex(), project.NextCombinationIndex());
}

TEST(BenchProjectFile, FilesOnDiskAndTheirErrors) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench-project-file-test";
    // The folder has to exist before the save: further down, saving into a folder that is missing
    // is expected to fail.
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "office.json";
    SaveProjectFile(SampleProject(), file);
    EXPECT_EQ(ProjectToJson(LoadProjectFile(file)), ProjectToJson(SampleProject()));

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read again.
    std::ofstream(file, std::ios::trunc) << "{\n  \"layers\": 3\n}\n";
    try {
        LoadProjectFile(file);
        ADD_FAILURE() << "no error";
    } catch (const ProjectFileError& error) {
        // A file loaded from disk is named in its errors by its path, where ParseProject uses the
        // name it is given.
        EXPECT_EQ(std::string(error.what()), file.string() + ":2: layers: expected a list");
    }
    try {
        LoadProjectFile(folder / "missing.json");
        ADD_FAILURE() << "no error";
    } catch (const ProjectFileError& error) { // no line number for a file that is not there
        EXPECT_EQ(std::string(error.what()), (folder / "missing.json").string() + ": no such file");
    }
    try {
        // This device delivers bytes without end, so the limit must be applied while reading;
        // waiting for the end of the file would hang.
        LoadProjectFile("/dev/zero");
        ADD_FAILURE() << "a stream without end loaded";
    } catch (const ProjectFileError& error) {
        EXPECT_EQ(std::string(error.what()), "/dev/zero: the file has more than the 67108864 bytes a project "
                                             "file may have");
    }
    try {
        // A folder gets a message of its own instead of a syntax error or a failed read.
        LoadProjectFile(folder);
        ADD_FAILURE() << "a folder loaded";
    } catch (const ProjectFileError& error) {
        EXPECT_EQ(std::string(error.what()), folder.string() + ": is a folder, not a project file");
    }
    EXPECT_THROW(SaveProjectFile(SampleProject(), folder / "no" / "such" / "folder.json"), Error);
    std::filesystem::remove_all(folder);
}

TEST(BenchProjectFile, TheEmbeddedSampleIsTheExampleFile) {
    // Opened as binary so that no line endings are translated and the comparison is byte for byte.
    std::ifstream file(BENCH_EXAMPLE_PROJECT, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), SampleProjectJson());

    const Project sample = SampleProject();
    // The checks from here on are what the sample must offer at least: a layer name beyond ASCII,
    // three combinations, and a current one, 0 meaning none.
    EXPECT_NE(sample.FindLayer(GS::UniString("Möblierung")), nullptr);
    EXPECT_GE(sample.Combinations().size(), 3u);
    EXPECT_NE(sample.CurrentCombination(), 0);
}

} // namespace
