// The host's messages to the add-on's palette (hiding it while the host is in the background, greying it
// while the host is busy, asking whether it is shown).
#pragma once

#include <ACAPI/ACAPI.hpp>

// Registered with the host for the palette. Returns 0 in every case.
GSErrCode PaletteControlCallback(Int32 referenceID, API_PaletteMessageID message, UInt8* result) noexcept;
