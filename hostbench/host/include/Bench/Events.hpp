// The host's project events, by value and by the bench's names for them.
//
//   0x00000001 new-project                 a new, empty project was started
//   0x00000002 open-project                a project was opened
//   0x00000004 save-project                the project was saved
//   0x00000020 quit                        the host is quitting
//   0x00000040 close-project               the project is being closed
//   0x00000080 shared-project-change       changes from the other members of a shared project arrived
//   0x00040000 attribute-changed           attributes were changed by the user
//   0x00080000 layer-combination-changed   the user made another layer combination current
#pragma once

#include <ACAPI/ACAPI.hpp>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Bench {

constexpr API_NotifyEventID ProjectEvent_New = API_ProjectEvent_New;
constexpr API_NotifyEventID ProjectEvent_Open = API_ProjectEvent_Open;
constexpr API_NotifyEventID ProjectEvent_Save = API_ProjectEvent_Save;
constexpr API_NotifyEventID ProjectEvent_Quit = API_ProjectEvent_Quit;
constexpr API_NotifyEventID ProjectEvent_Close = API_ProjectEvent_Close;
constexpr API_NotifyEventID ProjectEvent_SharedProjectChange = API_ProjectEvent_SharedProjectChange;
constexpr API_NotifyEventID ProjectEvent_AttributeChanged = API_ProjectEvent_AttributeChanged;
constexpr API_NotifyEventID ProjectEvent_LayerCombinationChanged = API_ProjectEvent_LayerCombinationChanged;

struct NamedProjectEvent {
    API_NotifyEventID value;
    const char* name;
    const char* meaning;
};

// The eight named events, in the order above.
std::span<const NamedProjectEvent> NamedProjectEvents();

// The bench's name of an event, or null for a value that has none.
const char* ProjectEventName(API_NotifyEventID value);

// A name from the table, or a number: "0x40", "64". Nothing for anything else.
std::optional<API_NotifyEventID> ParseProjectEvent(std::string_view text);

// "0x00000040 close-project", or "0x00000003" for a value without a name.
std::string FormatProjectEvent(API_NotifyEventID value);

} // namespace Bench
