// An alert box while it is up.
#pragma once

#include "WindowState.hpp"

#include <DG/Alert.hpp>
#include <DG/Driver.hpp>

namespace DG::detail {

// The icon of an alert whose resource holds `typeField` (see Driver::AlertType).
Driver::AlertType AlertTypeOf(UInt16 typeField);

class AlertState : public WindowState {
public:
    AlertState(Driver::AlertView view, Driver::AlertType type);
    ~AlertState() override;

    // Shows the alert and waits for the user's button (see <DG/Alert.hpp>).
    AlertResponse Run();

    const Driver::AlertView& View() const { return view; }
    // Buttons count from 1. An alert whose resource names no button at all still has button 1, so the user
    // can always dismiss it.
    bool HasButton(int button) const;
    void Press(int button);

    bool IsOpen() const override { return true; }
    Driver::Size GetSize() const override { return {}; }
    Driver::WindowModel Model() const override;

private:
    int LastButton() const;

    Driver::AlertView view;
    Driver::AlertType type;
    int pressed = 0; // 0 while the alert is up
};

} // namespace DG::detail
