/*
 * Feeds the driver one action per call. WillType sets the step counter back to zero, and NextStep,
 * reached through the step source, uses it to type the name first and click the button second,
 * then reports that nothing is left. The reason for a refused step is kept until TakeRefusal moves
 * it out.
 */
#include "NameDialogUser.hpp"

#include <utility>

namespace Benchmarks {

NameDialogUser::NameDialogUser(Int16 button)
    : button(button), previousSource(DG::Driver::SetStepSource([this] { return NextStep(); })) {}

NameDialogUser::~NameDialogUser() {
    DG::Driver::SetStepSource(std::move(previousSource));
}

void NameDialogUser::WillType(std::string utf8Name) {
    name = std::move(utf8Name);
    stepsTaken = 0;
}

std::optional<std::string> NameDialogUser::TakeRefusal() {
    return std::exchange(refusal, std::nullopt);
}

// The toolkit treats an exception from a step as "no action left": catch it here to keep its reason.
bool NameDialogUser::NextStep() {
    try {
        const DG::Driver::WindowRef dialog = DG::Driver::WindowRef::Front();
        // The counter advances before the action runs, so a step that throws is not tried again.
        switch (stepsTaken++) {
        case 0:
            dialog.Item(NameEdit).TypeText(name);
            return true;
        case 1:
            dialog.Item(button).Click();
            return true;
        default:
            return false;
        }
    } catch (const std::exception& error) {
        refusal = error.what();
        return false;
    } catch (...) {
        refusal = "an unknown exception";
        return false;
    }
}

} // namespace Benchmarks
