#include "ProbeSupport.hpp"

#include <Bench/ProjectFile.hpp>

#include <TableRows.hpp>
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
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(BenchProjectFile, ReadsWhatAPersonWrites) {
    const Project project = ParseProject(GoodFile, "good.json");
    ASSERT_EQ(project.Layers().size(), 3u);
    EXPECT_EQ(project.Layers()[0].flags, API_LayerFlag_Locked);
    EXPECT_EQ(project.Layers()[2].flags, API_LayerFlag_Wireframe | 0x10000u);
    EXPECT_EQ(project.Layers()[2].intersectionGroup, 1) << "the group defaults to 1";
    EXPECT_TRUE(project.IsShared());
    const LayerCombination* ground = project.FindCombination(GS::UniString("Erdgeschoss"));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(project.CurrentCombination(), ground->index);
    EXPECT_TRUE(ground->reserved);
    EXPECT_EQ(ground->layerCount, 2) << "the count defaults to the number of states";
    ASSERT_NE(ground->FindState(1), nullptr);
    EXPECT_EQ(ground->FindState(1)->flags, API_LayerFlag_Hidden);
    EXPECT_EQ(ground->FindState(1)->intersectionGroup, 3);
    EXPECT_EQ(project.Layers()[0].flags, API_LayerFlag_Locked)
        << "loading does not apply the current combination";
    EXPECT_EQ(project.FindCombination(GS::UniString("Leer"))->layerCount, 5);
}

TEST(BenchProjectFile, ErrorsNameTheLineAndTheField) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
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
        {"a negative index", Replaced(GoodFile, R"({"name": "Leer", )", R"({"name": "Leer", "index": -3, )"),
         "good.json:14: combinations[1].index: expected a number from 1 to 2147483647"},
        {"a syntax error", Replaced(GoodFile, R"("group": 1},)", R"("group": 1}})"),
         "good.json:5: syntax error while parsing array - unexpected '}'; expected ']'"},
        {"not an object", "[1, 2]",
         "good.json:1: expected an object with the fields shared, current, next, layers, combinations"},
        {"an empty file", "",
         "good.json:1: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
         "literal"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        if (!TableRows::Selected(each.what))
            continue;
        try {
            ParseProject(each.text, "good.json");
            ADD_FAILURE() << "no error";
        } catch (const ProjectFileError& error) {
            EXPECT_EQ(std::string(error.what()), each.message);
        }
    }
}

TEST(BenchProjectFile, SavingAndLoadingGivesTheSameProjectWithItsCounters) {
    Project project = ParseProject(GoodFile, "good.json");
    project.DeleteLayer(project.AddLayer("Weg"));
    project.DeleteCombination(project.AddCombination("Auch weg", {}));
    std::vector<LayerState> odd = {{1, {0x0100, 0, -2}}};
    ASSERT_EQ(project.ModifyCombination(1, nullptr, 0x8000'0000u, 17, &odd), NoError);

    const std::string saved = ProjectToJson(project);
    const Project loaded = ParseProject(saved, "saved.json");

    EXPECT_EQ(ProjectToJson(loaded), saved);
    EXPECT_EQ(loaded.NextLayerIndex(), project.NextLayerIndex()) << "a deleted layer's index stays used";
    EXPECT_EQ(loaded.NextCombinationIndex(), project.NextCombinationIndex());
}

TEST(BenchProjectFile, FilesOnDiskAndTheirErrors) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench-project-file-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "office.json";
    SaveProjectFile(SampleProject(), file);
    EXPECT_EQ(ProjectToJson(LoadProjectFile(file)), ProjectToJson(SampleProject()));

    std::ofstream(file, std::ios::trunc) << "{\n  \"layers\": 3\n}\n";
    try {
        LoadProjectFile(file);
        ADD_FAILURE() << "no error";
    } catch (const ProjectFileError& error) {
        EXPECT_EQ(std::string(error.what()), file.string() + ":2: layers: expected a list");
    }
    try {
        LoadProjectFile(folder / "missing.json");
        ADD_FAILURE() << "no error";
    } catch (const ProjectFileError& error) { // no line number for a file that is not there
        EXPECT_EQ(std::string(error.what()), (folder / "missing.json").string() + ": no such file");
    }
    EXPECT_THROW(SaveProjectFile(SampleProject(), folder / "no" / "such" / "folder.json"), Error);
    std::filesystem::remove_all(folder);
}

TEST(BenchProjectFile, TheEmbeddedSampleIsTheExampleFile) {
    std::ifstream file(BENCH_EXAMPLE_PROJECT, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), SampleProjectJson());

    const Project sample = SampleProject();
    EXPECT_NE(sample.FindLayer(GS::UniString("Möblierung")), nullptr);
    EXPECT_GE(sample.Combinations().size(), 3u);
    EXPECT_NE(sample.CurrentCombination(), 0);
}
