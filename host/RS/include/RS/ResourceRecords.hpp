// The binary formats of the resource records, both ways: the toolkit and the host parse what RS hands out,
// the resource compiler and the tests write records.
//
// Host side only; the add-on never includes this header.
//
// Every record starts with a 32-bit little-endian count of the bytes that follow; all numbers are
// little-endian, all texts NUL-terminated UTF-8. docs/resources.md describes each layout byte by byte.
//
// Parse* take a whole record as RS returns it (data, size) and return std::nullopt when it is malformed: the
// count does not match the size, a text lacks its NUL or is not valid UTF-8, a field runs past the end,
// bytes are left over, or a kind or version is unknown. They never read outside [data, data + size).
//
// Write* throw std::invalid_argument when the value cannot be written: a text holds a NUL byte or is not
// valid UTF-8, or a list is too long for its count field. Any thread may call any function here.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RS {

constexpr GSResType StringListType = GSResTypeTag("STRS");
constexpr GSResType AlertType = GSResTypeTag("GALR");
constexpr GSResType ModuleIdentityType = GSResTypeTag("MDID");
constexpr GSResType DialogType = GSResTypeTag("GSDG");
constexpr GSResType IconType = GSResTypeTag("ICON");

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// ---------------------------------------------------------------------------------------------------------
// "STRS": the strings, numbered from 1 (element 0 is string 1).

std::vector<std::uint8_t> WriteStringListResource(const std::vector<std::string>& strings);
std::optional<std::vector<std::string>> ParseStringListResource(const void* data, std::size_t size);

// ---------------------------------------------------------------------------------------------------------
// "GALR": an alert box.

struct AlertTemplate {
    UInt16 reserved = 0xFFFF; // the host format's alert type (see DG::Driver::AlertType); 0xFFFF: an error
    std::string title;
    std::string mainText;
    std::string detailText;
    std::string button1;
    std::string button2;
    std::string button3;

    bool operator==(const AlertTemplate&) const = default;
};

std::vector<std::uint8_t> WriteAlertResource(const AlertTemplate& alert);
std::optional<AlertTemplate> ParseAlertResource(const void* data, std::size_t size);

// ---------------------------------------------------------------------------------------------------------
// "MDID": the module's identity towards the host.

struct ModuleIdentity {
    UInt32 developerId = 0;
    UInt32 localId = 0;

    bool operator==(const ModuleIdentity&) const = default;
};

std::vector<std::uint8_t> WriteModuleIdentityResource(const ModuleIdentity& identity);
std::optional<ModuleIdentity> ParseModuleIdentityResource(const void* data, std::size_t size);

// ---------------------------------------------------------------------------------------------------------
// "GSDG": a dialog or palette and its items, in the toolkit's dialog units.

enum class DialogKind : UInt16 { Modal = 1, Palette = 2 };
enum class ItemKind : UInt16 { PushButton = 1, SingleSelListBox = 2, LeftText = 3, TextEdit = 4 };

struct DialogItemTemplate {
    Int16 number = 0; // the item number the code binds by, from 1, unique within the dialog
    ItemKind kind = ItemKind::PushButton;
    Int16 x = 0; // top left corner
    Int16 y = 0;
    Int16 width = 0;
    Int16 height = 0;
    std::string text;
    std::vector<Int32> extras; // read by the toolkit only: list boxes 2 values, text edits 1 (max. length)

    bool operator==(const DialogItemTemplate&) const = default;
};

struct DialogTemplate {
    DialogKind kind = DialogKind::Modal;
    bool growsHorizontally = false;
    bool growsVertically = false;
    Int16 width = 0;
    Int16 height = 0;
    std::string title;
    std::vector<DialogItemTemplate> items;

    bool operator==(const DialogTemplate&) const = default;
};

// Besides the rules above, a dialog is malformed when a size is negative, an item number is not positive or
// occurs twice, or a flag bit other than the two growth bits is set; WriteDialogResource refuses such a
// dialog, and an unknown kind, with std::invalid_argument.
std::vector<std::uint8_t> WriteDialogResource(const DialogTemplate& dialog);
std::optional<DialogTemplate> ParseDialogResource(const void* data, std::size_t size);

// ---------------------------------------------------------------------------------------------------------
// "ICON": one resolution of an icon, a PNG file as it is. The record's name tells the resolution
// ("I10001&96", "I10001&192"). A record whose bytes do not start with the PNG signature is malformed.

std::vector<std::uint8_t> WriteIconResource(const std::vector<std::uint8_t>& png);
std::optional<std::vector<std::uint8_t>> ParseIconResource(const void* data, std::size_t size);

} // namespace RS
