// The toolkit's look: colours, frame sizes and spacing, in dialog units.
#pragma once

#include <DG/WindowModel.hpp>

namespace DG::picture::theme {

// Frames.
constexpr double Border = 1;
constexpr double PaletteTitleBar = 16;
constexpr double DialogTitleBar = 24;
inline Driver::Font PaletteTitleFont() {
    return {"DejaVu Sans", 10, true};
}
inline Driver::Font DialogTitleFont() {
    return {"DejaVu Sans", 12, true};
}
constexpr const char* PaletteBorder = "#34383d";
constexpr const char* DialogBorder = "#3d5575";
constexpr const char* PaletteTitle = "#51565d";
constexpr const char* DialogTitle = "#3a6cae";
constexpr const char* InactiveTitle = "#c4c9d0";
constexpr const char* TitleText = "#ffffff";
constexpr const char* InactiveTitleText = "#5d646e";
constexpr const char* WindowFill = "#ececec";
constexpr const char* Grip = "#9a9a9a";
constexpr double FadedOpacity = 0.45; // a hidden palette, a modal dialog that is not running

// Items.
constexpr const char* Text = "#1e1e1e";
constexpr const char* DisabledText = "#a3a3a3";
constexpr const char* ButtonFill = "#fbfbfb";
constexpr const char* ButtonBorder = "#8f8f8f";
constexpr const char* DisabledFill = "#f3f3f3";
constexpr const char* DisabledBorder = "#c9c9c9";
constexpr const char* DefaultButtonBorder = "#3a6cae";
constexpr const char* FieldFill = "#ffffff";
constexpr const char* FocusRing = "#3c82e6";
constexpr const char* HeaderFill = "#e4e4e4";
constexpr const char* HeaderLine = "#b5b5b5";
constexpr const char* Selection = "#3c82e6";
constexpr const char* InactiveSelection = "#cfcfcf";
constexpr const char* SelectedText = "#ffffff";
constexpr const char* ScrollTrack = "#f0f0f0";
constexpr const char* ScrollThumb = "#bcbcbc";
constexpr double TextInset = 5;  // from a field's or a column's left edge to its text
constexpr double ScrollBar = 12; // width of a list's scroll bar
constexpr double MinThumb = 16;  // shortest scroll bar thumb
constexpr double ButtonRadius = 3;

// Alerts.
constexpr double AlertWidth = 400;
constexpr double AlertMargin = 16;
constexpr double AlertIcon = 32;
constexpr double AlertTextLeft = AlertMargin + AlertIcon + 14;
constexpr double AlertParagraphGap = 8;
constexpr double AlertButtonHeight = 22;
constexpr double AlertButtonMinWidth = 80;
constexpr double AlertButtonPadding = 24;
constexpr double AlertButtonGap = 8;
constexpr double AlertButtonsAbove = 18;
constexpr const char* ErrorIcon = "#d63a31";
constexpr const char* WarningIcon = "#f2b705";
constexpr const char* WarningIconEdge = "#b08300";
constexpr const char* InformationIcon = "#2f7fd8";

// The screen the storyboard shows.
constexpr const char* Desktop = "#5d6d7e";
constexpr const char* DesktopText = "#e8edf2";
constexpr double ScreenMargin = 16;
constexpr double ScreenGap = 20;

// The line height of a font: the em size and the space between lines.
inline double LineHeight(const Driver::Font& font) {
    return font.size * 1.35;
}

// Where the baseline of a line of text in `font` lies so that the line sits in the middle of [top, top +
// height]: the middle plus half the height of a capital letter (0.73 em in DejaVu Sans).
inline double CenteredBaseline(double top, double height, const Driver::Font& font) {
    return top + height / 2 + font.size * 0.365;
}

} // namespace DG::picture::theme
