// The Quillmere add-on as the validator knows it: three menu commands (palette, save into the last used, the
// layer manager dialog), a palette of the project's combinations, stores and creates that write every
// layer's state.
#pragma once

#include "Profile.hpp"

namespace Validate {

// Whether the running module in `host` is Quillmere: it describes itself so and registers its three menus.
bool IsQuillmere(const Bench::Host& host);

std::unique_ptr<Profile> MakeQuillmereProfile();

} // namespace Validate
