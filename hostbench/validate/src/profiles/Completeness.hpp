// A combination the module writes holds every layer's state as it was when the step began, and one it
// creates counts them all; nothing else of a written combination changes. A store or create is never half
// done, whatever the host failed.
#pragma once

#include "sessions/Session.hpp"

namespace Validate {

class CompletenessCheck : public StepCheck {
public:
    std::optional<SessionFailure> Check(const StepView& step) override;
};

// The first layer whose state `combination` does not hold as `layers` has it: the failure's words and an
// `expect` line that fails on a replay. Nothing when it holds them all.
std::optional<std::pair<std::string, std::string>> FirstMismatch(const Bench::LayerCombination& combination,
                                                                 const Bench::Project& layers);

} // namespace Validate
