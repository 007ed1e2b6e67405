// After every event that refreshes it, the palette's list shows the project's combinations sorted by name.
#pragma once

#include "sessions/Session.hpp"

namespace Validate {

class SortedRowsCheck : public StepCheck {
public:
    explicit SortedRowsCheck(Int16 palette) : palette(palette) {}
    std::optional<SessionFailure> Check(const StepView& step) override;

private:
    Int16 palette;
};

} // namespace Validate
