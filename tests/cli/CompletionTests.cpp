// What Tab offers in the shell, for lines cut at the cursor.
#include "Completion.hpp"

#include <Bench/Host.hpp>
#include <Bench/ProjectFile.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Cli::CompleteArgument;
using Cli::CompletionNames;
using Strings = std::vector<std::string>;

// Several names overlap on purpose. "Quillmere" is a menu, a window and the start of another menu,
// and "Erdgeschoss" is a combination and a row, so an offer taken from the wrong list or cut too
// early shows up in the cases.
const CompletionNames names{.layers = {"Wände", "Fenster und Türen", "Möblierung"},
                            .combinations = {"Erdgeschoss", "Übersicht"},
                            .menus = {"Quillmere", "Quillmere..."},
                            .buttons = {"Speichern", "Abbrechen"},
                            .rows = {"Erdgeschoss", "Obergeschoss"},
                            .windows = {"Quillmere"}};

// `line` is what stands before the cursor, trailing spaces included; `expected` holds the offers
// in the order they must come.
struct Case {
    const char* line;
    Strings expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The brackets make
// a trailing space visible, which matters since "layer hide" and "layer hide " are different
// questions.
void PrintTo(const Case& each, std::ostream* out) {
    *out << "[" << each.line << "]";
}

class ShellCompletion : public testing::TestWithParam<Case> {};

TEST_P(ShellCompletion, OffersWhatFitsTheArgument) {
    EXPECT_EQ(CompleteArgument(GetParam().line, names), GetParam().expected);
}

// A trailing space starts a new argument: "layer hide " offers all the layers, while "layer hide
// \"Fen" offers the one that begins so. Offers come sorted, not in the order of `names`, where
// "Wände" stands first. A name is offered whole and with both quotes, even when the line already
// holds the opening one.
INSTANTIATE_TEST_SUITE_P(
    ShellLines, ShellCompletion,
    testing::Values(
        // command words, and the second word of a family
        Case{"lo", {"load"}}, Case{"lay", {"layer"}}, Case{"layer h", {"hide"}},
        Case{"expect com", {"combination"}}, Case{"fault c", {"clear"}}, Case{"help layer h", {"hide"}},
        Case{"frob", {}},
        // quoted names where the argument names a layer, a combination, a menu, a button, a row
        Case{"layer hide ", {"\"Fenster und Türen\"", "\"Möblierung\"", "\"Wände\""}},
        Case{"layer hide \"Fen", {"\"Fenster und Türen\""}},
        Case{"layer hide \"Fenster u", {"\"Fenster und Türen\""}}, Case{"layer   lock  \"W", {"\"Wände\""}},
        Case{"current ", {"\"Erdgeschoss\"", "\"Übersicht\"", "none"}},
        Case{"expect combination \"Ü", {"\"Übersicht\""}}, Case{"menu \"Quillmere.", {"\"Quillmere...\""}},
        Case{"click \"Sp", {"\"Speichern\""}}, Case{"select \"O", {"\"Obergeschoss\""}},
        Case{"double-click \"Erdgeschoss\" ", {"in"}}, Case{"click 3 in \"Q", {"\"Quillmere\""}},
        // words, options and their values
        Case{"layer wireframe \"Wände\" o", {"off", "on"}},
        Case{"expect combination \"Erdgeschoss\" ", {"count", "index", "layer"}},
        Case{"expect combination \"Erdgeschoss\" layer \"M", {"\"Möblierung\""}},
        Case{"expect combination \"Erdgeschoss\" layer \"Wände\" hid", {"hidden"}},
        Case{"expect layer \"Wände\" lo", {"locked"}}, Case{"fault HostModifyAttr", {"HostModifyAttribute"}},
        Case{"fault HostModifyAttribute not-r", {"not-reserved"}}, Case{"event open", {"open-project"}},
        Case{"expect refused cl", {"click", "close"}}, Case{"expect refused click \"Ab", {"\"Abbrechen\""}},
        // nothing inside a comment, nothing after a text that is already whole, nothing after the last
        // argument
        Case{"# layer h", {}}, Case{"say \"x\" ", {}}, Case{"layer delete \"Wände\" ", {}}));

TEST(ShellCompletionNames, ComeFromTheOpenProjectAndTheHostsMenus) {
    Bench::Host host(Bench::SampleProject());
    const CompletionNames now = Cli::NamesNow(&host);
    EXPECT_EQ(now.layers.size(), 14u);
    // Looks the name up anywhere in the list, so the order of the sample project's layers is not
    // fixed by this test.
    EXPECT_NE(std::find(now.layers.begin(), now.layers.end(), "Fenster und Türen"), now.layers.end());
    EXPECT_NE(std::find(now.combinations.begin(), now.combinations.end(), "Übersicht"),
              now.combinations.end());
    EXPECT_TRUE(now.menus.empty()); // no module loaded, no menus
    EXPECT_TRUE(now.buttons.empty());

    const std::string quoted = "Neu \"zitiert\"";
    host.GetProject().AddLayer(GS::UniString::FromUtf8(quoted.data(), quoted.size()));
    // The names are collected again, since `now` was filled before the layer was added. The offer
    // is "Neu \"zitiert\"" with a backslash before each inner quote, so that the inner quotes do
    // not end the argument.
    EXPECT_EQ(CompleteArgument("layer hide \"Neu", Cli::NamesNow(&host)), Strings{"\"Neu \\\"zitiert\\\"\""});
}

} // namespace
