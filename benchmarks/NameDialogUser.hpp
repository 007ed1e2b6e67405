// Plays the user in the new layer combination dialog: types a name, then presses one button. Installed as
// the toolkit's step source for its lifetime; it answers nothing else, so an alert that comes up instead
// (a refused name, a failed create) finds no action and fails the run.
#pragma once

#include <DG/Driver.hpp>
#include <GSRoot/Definitions.hpp>

#include <optional>
#include <string>

namespace Benchmarks {

class NameDialogUser {
public:
    static constexpr Int16 OkButton = 1;
    static constexpr Int16 CancelButton = 2;

    explicit NameDialogUser(Int16 button);
    ~NameDialogUser();
    NameDialogUser(const NameDialogUser&) = delete;
    NameDialogUser& operator=(const NameDialogUser&) = delete;

    // The name to type when the dialog next opens.
    void WillType(std::string utf8Name);

    // The driver's refusal of a step, if one was refused since the last call; clears it.
    std::optional<std::string> TakeRefusal();

private:
    bool NextStep();

    static constexpr Int16 NameEdit = 4;

    Int16 button;
    std::string name;
    int stepsTaken = 2; // both steps done: nothing to do until WillType
    std::optional<std::string> refusal;
    DG::Driver::StepSource previousSource;
};

} // namespace Benchmarks
