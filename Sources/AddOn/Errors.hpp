// The add-on's own exceptions. Each is thrown default-constructed and carries nothing: whoever catches one
// knows from its type alone what failed, and no caller reads its text.
#pragma once

#include <exception>

// The layer manager dialog could not be loaded from its resource.
class DialogError : public std::exception {};

// The palette or the name dialog it opens could not be loaded, or the host could not name the current
// layer combination.
class PaletteError : public std::exception {};

// The layer combinations of the project could not be listed.
class LCError : public std::exception {};
