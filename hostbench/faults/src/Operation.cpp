/*
 * Maps each operation to its two names and back, from a single table. Lookups by operation index
 * the table directly, while parsing searches it row by row. The list of all operations is derived
 * from the same rows, so its order is theirs.
 */
#include <Bench/Operation.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace Bench {

namespace {

struct OperationNames {
    Operation operation;
    const char* functionName;
    const char* slotName;
};

// A row's position must equal the numeric value of its operation, because NamesOf uses that value
// as the index. A row out of place would give an operation another one's names.
constexpr std::array<OperationNames, OperationCount> Names = {{
    {Operation::RegisterMenu, "ACAPI_Register_Menu", "registerMenu"},
    {Operation::InstallMenuHandler, "ACAPI_Install_MenuHandler", "installMenuHandler"},
    {Operation::CatchProjectEvent, "ACAPI_Notify_CatchProjectEvent", "catchProjectEvent"},
    {Operation::RegisterModelessWindow, "ACAPI_RegisterModelessWindow", "registerModelessWindow"},
    {Operation::UnregisterModelessWindow, "HostUnregisterModelessWindow", "unregisterModelessWindow"},
    {Operation::SetMenuItemFlags, "HostSetMenuItemFlags", "setMenuItemFlags"},
    {Operation::GetAttribute, "HostGetAttribute", "getAttribute"},
    {Operation::EnumerateAttributes, "HostEnumerateAttributes", "enumerateAttributes"},
    {Operation::CreateAttribute, "HostCreateAttribute", "createAttribute"},
    {Operation::ModifyAttribute, "HostModifyAttribute", "modifyAttribute"},
    {Operation::GetCurrentLayerCombination, "HostGetCurrentLayerCombination", "getCurrentLayerCombination"},
    {Operation::SetCurrentLayerCombination, "HostSetCurrentLayerCombination", "setCurrentLayerCombination"},
}};

// Built at compile time and kept for the whole run, so the span that AllOperations returns stays
// valid.
constexpr std::array<Operation, OperationCount> InSlotOrder = [] {
    std::array<Operation, OperationCount> operations{};
    for (std::size_t i = 0; i < OperationCount; ++i)
        operations[i] = Names[i].operation;
    return operations;
}();

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Passing both end iterators makes texts of different length unequal, so a mere prefix of a
    // name does not match. The casts are needed because tolower is undefined for negative char
    // values other than EOF.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

const OperationNames& NamesOf(Operation operation) {
    return Names[static_cast<std::size_t>(operation)];
}

} // namespace

std::span<const Operation> AllOperations() {
    return InSlotOrder;
}

const char* OperationName(Operation operation) {
    return NamesOf(operation).functionName;
}

const char* SlotName(Operation operation) {
    return NamesOf(operation).slotName;
}

// Accepts either name in any letter case: "hostgetattribute" and "GETATTRIBUTE" both give
// GetAttribute. Surrounding spaces are not trimmed, and an empty text matches nothing.
std::optional<Operation> ParseOperation(std::string_view name) {
    for (const OperationNames& names : Names) {
        if (EqualIgnoringAsciiCase(name, names.functionName) || EqualIgnoringAsciiCase(name, names.slotName))
            return names.operation;
    }
    return std::nullopt;
}

} // namespace Bench
