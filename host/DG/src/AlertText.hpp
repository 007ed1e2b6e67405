// Fills an alert's texts with the caller's parameters.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace DG::detail {

// Replaces the n-th "%s" of `text` by parameters[n - 1], in one pass: what a parameter holds is never looked
// at again. A "%s" beyond the last parameter stays as it is.
std::string FillParameters(std::string_view text, const std::array<std::string, 4>& parameters);

} // namespace DG::detail
