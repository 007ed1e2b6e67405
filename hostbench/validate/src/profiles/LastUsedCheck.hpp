// "Save into last used" writes into the combination that was last made current through a tracking event, or
// nowhere (and tells the user) once the add-on has forgotten it at the close of a project.
#pragma once

#include "sessions/Session.hpp"

namespace Validate {

class LastUsedCheck : public StepCheck {
public:
    explicit LastUsedCheck(Int16 menu) : menu(menu) {}
    std::optional<SessionFailure> Check(const StepView& step) override;

private:
    bool IsSaveToLastUsed(const StepView& step) const;
    std::optional<SessionFailure> CheckSave(const StepView& step) const;
    void Follow(const StepView& step);

    Int16 menu;
    API_AttributeIndex lastUsed = 0; // 0: none
};

} // namespace Validate
