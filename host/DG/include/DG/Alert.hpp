// Alert boxes from "GALR" resources.
//
// Threads: the host's user-interface thread only.
#pragma once

#include <GSRoot/Definitions.hpp>
#include <GSRoot/UniString.hpp>

namespace DG {

enum AlertResponse { AlertButton1 = 1, AlertButton2, AlertButton3 };

// Shows alert `alertId` of `resModule` modally and returns the button the user pressed.
//
// Each "%s" in the title, the main text and the detail text takes a parameter: in each text the n-th "%s"
// takes parameter n, in one pass, so a parameter that itself holds "%s" appears as typed; a fifth "%s" stays
// as it is. The parameters are copied; the caller keeps them.
//
// Like a modal dialog the alert waits for the user through the host's step source (<DG/Driver.hpp>). When it
// has no action left, the failure goes to the host's listener and the alert closes with its last button.
// A missing or malformed alert resource shows nothing, tells the host's listener, and returns AlertButton1.
// Throws only GS::OutOfMemoryException (a std::bad_alloc) when memory runs out, before anything is shown.
AlertResponse Alert(GSResModule resModule, Int16 alertId, const GS::UniString& p1, const GS::UniString& p2,
                    const GS::UniString& p3, const GS::UniString& p4);

} // namespace DG
