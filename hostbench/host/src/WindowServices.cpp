/*
 * Serves three host calls: setting the project event handler, registering a modeless window and
 * unregistering one. Each function opens a ServiceCall, describes its arguments there and hands
 * Run a lambda that does the checks and the change. The checks come before any write to the
 * Host::State, so a call refused with APIERR_BADPARS leaves it as it was.
 */
#include "Services.hpp"

#include "ServiceCall.hpp"

#include <Bench/Events.hpp>

#include <cstdio>

namespace Bench {

namespace {

std::string Hex32(UInt32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

} // namespace

GSErrCode ServeCatchProjectEvent(Host::State& state, GSFlags eventMask,
                                 API_ProjectEventHandlerProc* handler) {
    ServiceCall call(state, Operation::CatchProjectEvent);
    call.SetArguments("mask " + Hex32(eventMask) + ", handler " + (handler != nullptr ? "set" : "null"));
    return call.Run([&] {
        // A null handler is accepted only with an empty mask, which clears both fields, so no mask
        // is stored here without a handler.
        if (handler == nullptr && eventMask != 0)
            return APIERR_BADPARS;
        state.eventMask = eventMask;
        state.eventHandler = handler;
        return NoError;
    });
}

GSErrCode ServeRegisterModelessWindow(Host::State& state, Int32 referenceID,
                                      API_PaletteControlCallbackProc* callback, GSFlags controlFlags,
                                      const GS::Guid* guid) {
    ServiceCall call(state, Operation::RegisterModelessWindow);
    // The null check on guid comes only inside Run, so this text has to test it before calling
    // ToString.
    call.SetArguments("ref " + std::to_string(referenceID) + ", control " + Hex32(controlFlags) + ", guid " +
                      (guid != nullptr ? guid->ToString() : "null") + ", callback " +
                      (callback != nullptr ? "set" : "null"));
    return call.Run([&] {
        if (callback == nullptr || guid == nullptr)
            return APIERR_BADPARS;
        if (state.FindWindow(referenceID) != nullptr) {
            call.SetOutcome("a window with this reference id is registered already");
            return APIERR_BADPARS;
        }
        state.windows.push_back(ModelessWindow{referenceID, callback, controlFlags, *guid});
        return NoError;
    });
}

GSErrCode ServeUnregisterModelessWindow(Host::State& state, Int32 referenceID) {
    ServiceCall call(state, Operation::UnregisterModelessWindow);
    call.SetArguments("ref " + std::to_string(referenceID));
    return call.Run([&] {
        const ModelessWindow* window = state.FindWindow(referenceID);
        if (window == nullptr) {
            call.SetOutcome("no window with this reference id is registered");
            return APIERR_BADPARS;
        }
        // FindWindow's pointer points into the windows themselves, so its distance from data() is
        // the position to erase: 2 for the third window.
        state.windows.erase(state.windows.begin() + (window - state.windows.data()));
        return NoError;
    });
}

} // namespace Bench
