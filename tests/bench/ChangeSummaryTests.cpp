/*
 * Checks the sentence DescribeStateChanges makes from two lists of layer states, one before and
 * one after. A table of cases runs as a parameterised test against the small project, whose layer
 * names turn up in the expected texts. A separate test builds 25 layers to reach the limit on how
 * many are spelled out. The table compares whole texts, so wording, order and separators all
 * count.
 */
#include "ProbeSupport.hpp"

#include <Bench/ChangeSummary.hpp>

#include <TestNames.hpp>
#include <gtest/gtest.h>

using namespace Bench;

namespace {

// The middle member of the layer's state stays 0, so two states built here can differ only in
// flags and group.
LayerState State(API_AttributeIndex layer, UInt16 flags, Int32 group) {
    return LayerState{layer, API_LayerStat{flags, 0, group}};
}

struct StateChange {
    const char* what;
    std::vector<LayerState> before;
    std::vector<LayerState> after;
    const char* text;
};

// The first number counts the changed layers, the second the layers found in either list: one
// layer only before and another only after give "2 of 2". A flag bit without a word of its own is
// shown in hex, and a layer the project lacks is called by its index.
std::vector<StateChange> StateChanges() {
    return {
        {"nothing", {State(1, 0, 1), State(2, 1, 2)}, {State(1, 0, 1), State(2, 1, 2)}, "no layer changes"},
        {"one flag",
         {State(1, 0, 1), State(2, 0, 2)},
         {State(1, 0, 1), State(2, API_LayerFlag_Hidden, 2)},
         "1 of 2 layers changes: Dach shown → hidden"},
        {"several layers and kinds",
         {State(1, 0, 1), State(2, API_LayerFlag_Hidden, 2), State(3, 0, 2)},
         {State(1, API_LayerFlag_Locked, 1), State(2, API_LayerFlag_Hidden, 2),
          State(3, API_LayerFlag_Wireframe, 5)},
         "2 of 3 layers change: Wände unlocked → locked, Möblierung solid → wireframe and group 2 → 5"},
        {"further bits",
         {State(1, 0x0100, 1)},
         {State(1, 0x0000, 1)},
         "1 of 1 layers changes: Wände bits 0x0100 → 0x0000"},
        {"a layer newly stored and one no longer",
         {State(1, 0, 1)},
         {State(3, API_LayerFlag_Hidden, 4)},
         "2 of 2 layers change: Wände no longer stored, Möblierung now stored (hidden, unlocked, solid, "
         "group 4)"},
        {"a layer the project lacks",
         {State(42, 0, 1)},
         {State(42, 0, 2)},
         "1 of 1 layers changes: layer 42 group 1 → 2"},
    };
}

class BenchChangeSummaryCase : public testing::TestWithParam<StateChange> {};

TEST_P(BenchChangeSummaryCase, SaysLayerByLayerWhatChanges) {
    const StateChange& each = GetParam();
    const Project project = BenchTest::SmallProject(); // 1 Wände, 2 Dach, 3 Möblierung
    EXPECT_EQ(DescribeStateChanges(project, each.before, each.after), each.text);
}

INSTANTIATE_TEST_SUITE_P(, BenchChangeSummaryCase, testing::ValuesIn(StateChanges()),
                         TestNames::ByMember<&StateChange::what>());

TEST(BenchChangeSummary, NamesTwentyLayersAndCountsTheRest) {
    Project project;
    std::vector<LayerState> before;
    std::vector<LayerState> after;
    // The states refer to layers by i, so this relies on AddLayer numbering them from 1 in the
    // order they are added.
    for (int i = 1; i <= 25; ++i) {
        const std::string name = std::string("L").append(std::to_string(i));
        project.AddLayer(GS::UniString(name.c_str()));
        before.push_back(State(i, 0, 1));
        after.push_back(State(i, API_LayerFlag_Hidden, 1));
    }
    const std::string text = DescribeStateChanges(project, before, after);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("25 of 25 layers change: L1 shown → hidden, ", 0), 0u) << text;
    // Twenty layers are spelled out and 25 - 20 = 5 are merely counted; that L21 is missing shows
    // where the cut falls.
    EXPECT_NE(text.find("L20 shown → hidden, … and 5 more"), std::string::npos) << text;
    EXPECT_EQ(text.find("L21"), std::string::npos) << text;
}

} // namespace
