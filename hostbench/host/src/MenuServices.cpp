/*
 * Serves the module's calls that register a menu, install its handler and set its item flags. Each
 * one describes its arguments on a ServiceCall and does its work in the lambda given to Run,
 * answering APIERR_BADPARS to input it refuses. A menu must be registered first, since the other
 * two look it up in state.menus, where the host's menu commands also find it.
 */
#include "Services.hpp"

#include "ServiceCall.hpp"

#include <RS/RS.hpp>

namespace Bench {

namespace {

std::string MenuName(const Menu& menu) {
    return "menu " + std::to_string(menu.resourceId) + " " + Quoted(menu.text);
}

} // namespace

GSErrCode ServeRegisterMenu(Host::State& state, Int16 menuResID, Int16 promptResID, Int32 placement,
                            GSFlags menuFlags) {
    ServiceCall call(state, Operation::RegisterMenu);
    call.SetArguments("menu " + std::to_string(menuResID) + ", prompt " + std::to_string(promptResID) +
                      ", placement " + std::to_string(placement) + ", flags " + std::to_string(menuFlags));
    return call.Run([&] {
        // Ids stay unique, which lets FindMenu stop at the first match.
        if (state.FindMenu(menuResID) != nullptr) {
            call.SetOutcome("menu " + std::to_string(menuResID) + " is registered already");
            return APIERR_BADPARS;
        }
        GS::UniString text;
        if (!RSGetIndString_ParamAdapter(&text, menuResID, 1, state.resources)) {
            call.SetOutcome("the module has no \"STRS\" resource " + std::to_string(menuResID) +
                            " with a string 1");
            return APIERR_BADPARS;
        }
        Menu menu;
        menu.resourceId = menuResID;
        menu.promptId = promptResID;
        menu.placement = placement;
        menu.menuFlags = menuFlags;
        menu.resourceText = text.ToUtf8();
        // The display text ends before the first '^': "Export^E" becomes "Export". Without one,
        // find gives npos and substr keeps the whole string.
        menu.text = menu.resourceText.substr(0, menu.resourceText.find('^'));
        // Must come before the move below, which empties the local menu's strings.
        call.SetOutcome(Quoted(menu.text) + " in the " + PlacementName(placement));
        state.menus.push_back(std::move(menu));
        return NoError;
    });
}

GSErrCode ServeInstallMenuHandler(Host::State& state, Int16 menuResID, API_MenuCommandHandlerProc* handler) {
    ServiceCall call(state, Operation::InstallMenuHandler);
    call.SetArguments("menu " + std::to_string(menuResID) + ", handler " +
                      (handler != nullptr ? "set" : "null"));
    return call.Run([&] {
        Menu* menu = state.FindMenu(menuResID);
        if (menu == nullptr) {
            call.SetOutcome("no menu " + std::to_string(menuResID) + " is registered");
            return APIERR_BADPARS;
        }
        // A null handler is refused, so one installed earlier stays in place.
        if (handler == nullptr)
            return APIERR_BADPARS;
        menu->handler = handler;
        return NoError;
    });
}

GSErrCode ServeSetMenuItemFlags(Host::State& state, const API_MenuItemRef* item, GSFlags flags) {
    ServiceCall call(state, Operation::SetMenuItemFlags);
    call.SetArguments(item == nullptr
                          ? "null, flags " + std::to_string(flags)
                          : "menu " + std::to_string(item->menuResID) + ", item " +
                                std::to_string(item->itemIndex) + ", flags " + std::to_string(flags));
    // Set only when the flags were really changed, so a refused call adds no menu line.
    Menu* changed = nullptr;
    const GSErrCode code = call.Run([&] {
        if (item == nullptr)
            return APIERR_BADPARS;
        Menu* menu = state.FindMenu(item->menuResID);
        // A menu has a single item here, so the only valid index is 1.
        if (menu == nullptr || item->itemIndex != 1) {
            call.SetOutcome("the module has no such menu item");
            return APIERR_BADPARS;
        }
        // The new flags replace the old ones whole; nothing is merged.
        menu->itemFlags = flags;
        changed = menu;
        call.SetOutcome(MenuName(*menu));
        return NoError;
    });
    // Shown whether or not calls are traced: the user sees the flags.
    if (changed != nullptr)
        state.transcript.Add(LineKind::Menu, Quoted(changed->text) + " flags " + std::to_string(flags));
    return code;
}

} // namespace Bench
