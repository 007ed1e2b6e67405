// The operations of the host's service table, one per slot of API_ServiceTable. Fault injection, slot
// removal, phase checks and the transcript all name operations this way.
#pragma once

#include <GSRoot/Definitions.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace Bench {

enum class Operation {
    RegisterMenu,
    InstallMenuHandler,
    CatchProjectEvent,
    RegisterModelessWindow,
    UnregisterModelessWindow,
    SetMenuItemFlags,
    GetAttribute,
    EnumerateAttributes,
    CreateAttribute,
    ModifyAttribute,
    GetCurrentLayerCombination,
    SetCurrentLayerCombination,
};

constexpr std::size_t OperationCount = 12;

// Every operation, in slot order.
std::span<const Operation> AllOperations();

// The name the add-on calls it by: "ACAPI_Register_Menu", ..., "HostGetAttribute", ... The transcript uses
// it.
const char* OperationName(Operation operation);

// The slot's name in API_ServiceTable: "registerMenu", ..., "getAttribute", ...
const char* SlotName(Operation operation);

// Either name, without regard to case ("HostGetAttribute", "getattribute"); nothing for an unknown name.
std::optional<Operation> ParseOperation(std::string_view name);

} // namespace Bench
