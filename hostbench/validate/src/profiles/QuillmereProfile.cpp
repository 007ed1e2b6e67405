/*
 * Recognises the Quillmere add-on and supplies its standard session and the checks its sessions
 * must pass. The session is plain data, script lines with the dialog answers and the combination
 * each command is to write, and ActPlan plays it. Checks that hold even when the host refuses
 * calls are kept apart from those that assume a working host.
 */
#include "QuillmereProfile.hpp"

#include "Completeness.hpp"
#include "LastUsedCheck.hpp"
#include "QuillmereView.hpp"
#include "SortedRowsCheck.hpp"

namespace Validate {

namespace {

// The script lines below write the palette's number out (`in 31000`), and QuillmereView has the
// same ids of its own, so a changed id has to change in all these places.
constexpr Int16 PaletteMenu = 32500;
constexpr Int16 SaveToLastUsedMenu = 32501;
constexpr Int16 DialogMenu = 32502;
constexpr Int16 Palette = 31000;
constexpr Int16 LayerManagerDialog = 31001;
constexpr Int16 NameDialog = 31002;

// An act without dialog answers, dialog id or combination name.
Act HostAct(std::string line) {
    return Act{std::move(line), {}, 0, "", false, false};
}

class QuillmereProfile : public Profile {
public:
    std::string Name() const override { return "Quillmere"; }

    // Open a project, store from the dialog, create from the palette, store from the palette, store into the
    // last used, switch projects, store into the last used there, close. Before each store a layer changes,
    // so that every store has something to write.
    std::vector<Act> StandardActs() const override {
        // The order matters. `current "Obergeschoss"` changes only the project; the event after it
        // lets the add-on note that combination as the last used, so the next save goes there.
        // `project open sample` sends a close, which makes the add-on forget it, and then an open,
        // from which it takes the new project's current combination: the last save is to write
        // "Erdgeschoss".
        return {
            HostAct("event open-project"),
            HostAct("palette 6"),
            HostAct("layer hide \"Möblierung\""),
            Act{"menu \"Quillmere...\"",
                {"select \"Erdgeschoss\"", "click \"Speichern\""},
                LayerManagerDialog,
                "Erdgeschoss",
                false,
                true},
            HostAct("layer lock \"Wände\""),
            Act{"click \"Neu...\" in 31000",
                {"type \"Prüfung\"", "click \"OK\""},
                NameDialog,
                "Prüfung",
                true,
                false},
            HostAct("event layer-combination-changed"),
            HostAct("layer wireframe \"Schraffuren\" on"),
            HostAct("select \"Dachgeschoss\" in 31000"),
            Act{"click \"Speichern\" in 31000", {}, 0, "Dachgeschoss", false, false},
            HostAct("current \"Obergeschoss\""),
            HostAct("event layer-combination-changed"),
            HostAct("layer group \"Dach\" 5"),
            Act{"menu \"Speichern in zuletzt verwendete Ebenenkombination\"",
                {},
                0,
                "Obergeschoss",
                false,
                false},
            HostAct("project open sample"),
            HostAct("layer hide \"Bemaßung\""),
            Act{"menu \"Speichern in zuletzt verwendete Ebenenkombination\"",
                {},
                0,
                "Erdgeschoss",
                false,
                false},
            HostAct("project close"),
        };
    }

    // The checks keep state from step to step, so each call makes new ones for one session.
    std::vector<std::unique_ptr<StepCheck>> AlwaysChecks() const override {
        std::vector<std::unique_ptr<StepCheck>> checks;
        checks.push_back(std::make_unique<CompletenessCheck>());
        return checks;
    }

    std::vector<std::unique_ptr<StepCheck>> FaultlessChecks() const override {
        std::vector<std::unique_ptr<StepCheck>> checks;
        // These predict rows, selection and targets for a host that does its part, so they are
        // left out of AlwaysChecks, which also serves sessions with faults.
        checks.push_back(std::make_unique<SortedRowsCheck>(Palette));
        checks.push_back(std::make_unique<LastUsedCheck>(SaveToLastUsedMenu));
        checks.push_back(MakeQuillmereView());
        return checks;
    }
};

} // namespace

// The name alone is not enough: the standard session and the checks work through these three
// menus, so all of them must be registered.
bool IsQuillmere(const Bench::Host& host) {
    return host.Description().name == "Quillmere" && host.FindMenu(PaletteMenu) != nullptr &&
           host.FindMenu(SaveToLastUsedMenu) != nullptr && host.FindMenu(DialogMenu) != nullptr;
}

std::unique_ptr<Profile> MakeQuillmereProfile() {
    return std::make_unique<QuillmereProfile>();
}

} // namespace Validate
