#include "Services.hpp"

#include "ServiceCall.hpp"

#include <Bench/AttributeRecord.hpp>
#include <Bench/ChangeSummary.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace Bench {

namespace {

std::string Hex(GSFlags flags) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(flags));
    return text;
}

std::string TypeName(API_AttrTypeID type) {
    return "type " + std::to_string(type);
}

// "(Erdgeschoss)": a name the caller did not ask for.
std::string InParentheses(const std::string& text) {
    return std::string("(").append(text).append(")");
}

bool IsKnownType(API_AttrTypeID type) {
    return type == API_LayerID || type == API_LayerCombID;
}

// The attribute's name for the transcript, or "" when there is none of that type and index.
std::string CurrentName(const Project& project, API_AttrTypeID type, API_AttributeIndex index) {
    if (type == API_LayerID) {
        const Layer* layer = project.FindLayer(index);
        return layer != nullptr ? layer->name.ToUtf8() : "";
    }
    const LayerCombination* combination = project.FindCombination(index);
    return combination != nullptr ? combination->name.ToUtf8() : "";
}

std::string IndexText(const Project& project, API_AttrTypeID type, API_AttributeIndex index) {
    const std::string name = CurrentName(project, type, index);
    std::string text = "index " + std::to_string(index);
    if (!name.empty())
        text.append(" ").append(Quoted(name));
    return text;
}

// The caller's table as states, each layer of the project that the table holds in the project's order, then
// the entries for indices that name no layer (a deleted one, say), kept for the host to judge; nothing when
// the caller passed no table.
std::optional<std::vector<LayerState>> StatesOf(const Project& project, const API_AttributeDefExt* defs) {
    if (defs == nullptr || defs->layerStats == nullptr)
        return std::nullopt;
    const API_LayerStatTable& table = *defs->layerStats;
    std::vector<LayerState> states;
    for (const Layer& layer : project.Layers()) {
        if (const API_LayerStat* stat = table.GetPtr(layer.index))
            states.push_back(LayerState{layer.index, *stat});
    }
    if (states.size() < table.GetSize()) {
        for (const auto& entry : table) {
            if (project.FindLayer(entry.key) == nullptr)
                states.push_back(LayerState{entry.key, entry.value});
        }
    }
    return states;
}

std::string TableText(const API_AttributeDefExt* defs) {
    if (defs == nullptr)
        return "no definitions";
    if (defs->layerStats == nullptr)
        return "no table";
    return "table " + std::to_string(defs->layerStats->GetSize()) + " entries";
}

// The record an enumeration hands out, filled with the attribute's header and its type's own field. The
// rest of the record is zeroed once for the whole enumeration: a callback may only read it.
template <class Attribute>
void FillEnumerated(API_Attribute& record, const Attribute& attribute) {
    record.header.index = attribute.index;
    record.header.flags = attribute.flags;
    record.header.uniStringNamePtr = const_cast<GS::UniString*>(&attribute.name);
    if constexpr (std::is_same_v<Attribute, Layer>)
        record.layer.intersectionGroup = attribute.intersectionGroup;
    else
        record.layerComb.layerCount = attribute.layerCount;
}

// Whether the callback wrote into the record beyond the fields the host fills.
bool RecordTailWritten(const API_Attribute& record) {
    constexpr std::size_t filled = std::max(sizeof(API_LayerType), sizeof(API_LayerCombType));
    static const unsigned char zeros[sizeof(API_Attribute) - filled] = {};
    return std::memcmp(reinterpret_cast<const unsigned char*>(&record) + filled, zeros, sizeof zeros) != 0;
}

// The definitions' reserved words are the host's to give a meaning to in a later version: a module passes
// them zero, or a newer host would read what the module never meant.
void CheckReservedWords(Host::State& state, Operation operation, const API_AttributeDefExt* defs) {
    if (defs == nullptr)
        return;
    for (const void* word : defs->reserved) {
        if (word != nullptr) {
            state.Violation(std::string(OperationName(operation)) +
                            " was given definitions whose reserved words are not zero");
            return;
        }
    }
}

// Calls the callback with the record; false when an exception left it.
bool CallBack(API_AttributeEnumProc* proc, API_Attribute* record, void* userData, GSErrCode* result) {
    try {
        *result = proc(record, userData);
        return true;
    } catch (...) {
        return false;
    }
}

// Calls `proc` for each attribute that existed when the enumeration began and still exists when its turn
// comes, in index order, handing out the project's own name string. The callback may change the project: an
// attribute it deletes before its turn is not delivered, one it makes is not either. `find` looks an
// attribute up by index in the project as it is now. Returns the code that stopped it, or 0.
template <class Attribute, class Find>
GSErrCode EnumerateEach(Host::State& state, ServiceCall& call, const std::vector<Attribute>& attributes,
                        Find find, API_AttrTypeID type, API_AttributeEnumProc* proc, void* userData) {
    std::vector<API_AttributeIndex> turns;
    turns.reserve(attributes.size() + 1);
    for (const Attribute& attribute : attributes)
        turns.push_back(attribute.index);
    // A misbehaving host delivers the first record once more, after the last.
    if (state.misbehaviour.deliversARecordTwice && !turns.empty())
        turns.push_back(turns.front());
    const std::size_t limit =
        call.DeliveryLimit() ? static_cast<std::size_t>(*call.DeliveryLimit()) : SIZE_MAX;
    // The record is zeroed once for the whole enumeration: a callback may only read it.
    API_Attribute record;
    std::memset(&record, 0, sizeof record);
    record.header.typeID = type;

    const Project& project = state.project;
    std::size_t delivered = 0;
    GSErrCode result = NoError;
    bool escaped = false;
    bool limited = false;
    for (const API_AttributeIndex index : turns) {
        const Attribute* attribute = find(index);
        if (attribute == nullptr)
            continue;
        if (delivered == limit) {
            limited = true;
            break;
        }
        FillEnumerated(record, *attribute);
        const UInt32 nameLength = attribute->name.GetLength();
        const UInt64 revision = project.Revision();
        ++delivered;
        if (!CallBack(proc, &record, userData, &result)) {
            escaped = true;
            break;
        }
        // A callback that writes into the name it was lent changes that name's length (one that keeps the
        // length goes unnoticed). Once the project changed, the attribute may be gone: nothing is read of it.
        if (project.Revision() == revision && attribute->name.GetLength() != nameLength)
            state.Violation("the enumeration callback wrote into the host's own name string");
        if (result != NoError)
            break;
    }

    const std::string ofAll = " of " + std::to_string(turns.size());
    if (escaped) {
        state.Violation("an exception escaped from the enumeration callback into HostEnumerateAttributes");
        call.SetOutcome("stopped: the callback threw");
        return APIERR_BADPARS;
    }
    if (result != NoError) {
        call.SetOutcome("stopped by the callback after " + std::to_string(delivered) + ofAll);
        return result;
    }
    if (limited) {
        call.SetOutcome("stopped after " + std::to_string(delivered) + ofAll);
        return NoError;
    }
    if (RecordTailWritten(record))
        state.Violation("the enumeration callback wrote into the host's record beyond its fields");
    call.SetOutcome(
        InParentheses(std::to_string(delivered) + (type == API_LayerID ? " layers" : " layer combinations")));
    return NoError;
}

// A combination as it was before a modify, for the lines that say what changed. Its name is kept as UTF-8 so
// that tracing allocates nothing through the host's allocator (an armed allocation failure must hit the same
// allocation whether or not calls are traced).
struct CombinationBefore {
    std::string name;
    GSFlags flags;
    Int32 layerCount;
    std::vector<LayerState> states;
};

void DescribeModify(ServiceCall& call, const Project& project, const CombinationBefore& before,
                    const LayerCombination& after, bool statesGiven) {
    const std::string name = after.name.ToUtf8();
    if (before.name != name)
        call.AddDetail("name " + Quoted(before.name) + " → " + Quoted(name));
    if (before.flags != after.flags)
        call.AddDetail("flags " + Hex(before.flags) + " → " + Hex(after.flags));
    if (before.layerCount != after.layerCount)
        call.AddDetail("count " + std::to_string(before.layerCount) + " → " +
                       std::to_string(after.layerCount));
    call.AddDetail(statesGiven ? DescribeStateChanges(project, before.states, after.states)
                               : "no layer changes (no table given)");
}

GSErrCode ModifyCombination(Host::State& state, ServiceCall& call, API_Attribute* attribute,
                            API_AttributeDefExt* defs) {
    Project& project = state.project;
    const API_AttributeIndex index = attribute->header.index;
    std::optional<CombinationBefore> before;
    if (const LayerCombination* combination = project.FindCombination(index);
        combination != nullptr && call.Tracing())
        before = CombinationBefore{combination->name.ToUtf8(), combination->flags, combination->layerCount,
                                   combination->states};
    std::optional<std::vector<LayerState>> states = StatesOf(project, defs);
    const GSErrCode code =
        project.ModifyCombination(index, attribute->header.uniStringNamePtr, attribute->header.flags,
                                  attribute->layerComb.layerCount, states ? &*states : nullptr);
    if (code == NoError && before)
        DescribeModify(call, project, *before, *project.FindCombination(index), states.has_value());
    return code;
}

GSErrCode ModifyLayer(Host::State& state, API_Attribute* attribute) {
    return state.project.ModifyLayer(attribute->header.index, attribute->header.uniStringNamePtr,
                                     attribute->header.flags, attribute->layer.intersectionGroup);
}

// The record that a create or modify hands over, as the transcript shows it. `indexText` names the target of
// a modify; `nullName` says what a null name pointer means for the call.
std::string WrittenRecordText(const API_Attribute* attribute, const API_AttributeDefExt* defs,
                              const std::string& indexText, const char* nullName) {
    if (attribute == nullptr)
        return "null";
    const GS::UniString* name = attribute->header.uniStringNamePtr;
    std::string text = TypeName(attribute->header.typeID) + indexText + ", name " +
                       (name != nullptr ? Quoted(name->ToUtf8()) : std::string(nullName)) + ", flags " +
                       Hex(attribute->header.flags);
    if (attribute->header.typeID == API_LayerCombID)
        return text + ", count " + std::to_string(attribute->layerComb.layerCount) + ", " + TableText(defs);
    return text + ", group " + std::to_string(attribute->layer.intersectionGroup);
}

// What the module passed, kept for the checks; only while calls are traced, since a large project's table
// is costly to copy.
void KeepWritten(Host::State& state, std::optional<WrittenRecord>& kept, const API_Attribute* attribute,
                 const API_AttributeDefExt* defs) {
    if (!state.Tracing() || attribute == nullptr)
        return;
    WrittenRecord record;
    record.transcriptLine = state.transcript.Size();
    record.type = attribute->header.typeID;
    record.index = attribute->header.index;
    record.flags = attribute->header.flags;
    if (attribute->header.uniStringNamePtr != nullptr)
        record.name = attribute->header.uniStringNamePtr->ToUtf8();
    record.typeField =
        record.type == API_LayerID ? attribute->layer.intersectionGroup : attribute->layerComb.layerCount;
    record.definitions = defs != nullptr;
    if (defs != nullptr && defs->layerStats != nullptr) {
        std::vector<WrittenEntry>& entries = record.table.emplace();
        for (const auto& entry : *defs->layerStats)
            entries.push_back(WrittenEntry{entry.key, entry.value.flags, entry.value.filler,
                                           entry.value.intersectionGroup});
        std::sort(entries.begin(), entries.end(),
                  [](const WrittenEntry& a, const WrittenEntry& b) { return a.layer < b.layer; });
    }
    kept = std::move(record);
}

} // namespace

GSErrCode ServeGetAttribute(Host::State& state, API_Attribute* attribute) {
    ServiceCall call(state, Operation::GetAttribute);
    if (attribute != nullptr)
        call.SetArguments(TypeName(attribute->header.typeID) + ", index " +
                          std::to_string(attribute->header.index) + ", name " +
                          (attribute->header.uniStringNamePtr != nullptr ? "yes" : "no"));
    else
        call.SetArguments("null");
    return call.Run([&] {
        if (attribute == nullptr || !IsKnownType(attribute->header.typeID))
            return APIERR_BADPARS;
        const API_AttrTypeID type = attribute->header.typeID;
        const bool nameAsked = attribute->header.uniStringNamePtr != nullptr;
        if (type == API_LayerID) {
            const Layer* layer = state.project.FindLayer(attribute->header.index);
            if (layer == nullptr)
                return APIERR_BADINDEX;
            FillAttributeRecord(attribute, type, layer->index, layer->flags, layer->name,
                                layer->intersectionGroup);
            call.SetOutcome(nameAsked ? Quoted(layer->name.ToUtf8()) : InParentheses(layer->name.ToUtf8()));
            return NoError;
        }
        const LayerCombination* combination = state.project.FindCombination(attribute->header.index);
        if (combination == nullptr)
            return APIERR_BADINDEX;
        FillAttributeRecord(attribute, type, combination->index, combination->flags, combination->name,
                            combination->layerCount);
        call.SetOutcome(
            (nameAsked ? Quoted(combination->name.ToUtf8()) : InParentheses(combination->name.ToUtf8())) +
            " count " + std::to_string(combination->layerCount));
        return NoError;
    });
}

GSErrCode ServeEnumerateAttributes(Host::State& state, API_AttrTypeID typeID, API_AttributeEnumProc* proc,
                                   void* userData) {
    ServiceCall call(state, Operation::EnumerateAttributes);
    call.SetArguments(TypeName(typeID) + (proc != nullptr ? "" : ", no callback"));
    return call.Run([&] {
        if (proc == nullptr || !IsKnownType(typeID))
            return APIERR_BADPARS;
        const Project& project = state.project;
        if (typeID == API_LayerID)
            return EnumerateEach(
                state, call, project.Layers(),
                [&](API_AttributeIndex index) { return project.FindLayer(index); }, typeID, proc, userData);
        return EnumerateEach(
            state, call, project.Combinations(),
            [&](API_AttributeIndex index) { return project.FindCombination(index); }, typeID, proc, userData);
    });
}

GSErrCode ServeCreateAttribute(Host::State& state, API_Attribute* attribute, API_AttributeDefExt* defs) {
    ServiceCall call(state, Operation::CreateAttribute);
    call.SetArguments(WrittenRecordText(attribute, defs, "", "null"));
    KeepWritten(state, state.lastCreated, attribute, defs);
    CheckReservedWords(state, Operation::CreateAttribute, defs);
    return call.Run([&] {
        if (attribute == nullptr || !IsKnownType(attribute->header.typeID))
            return APIERR_BADPARS;
        if (const std::optional<Int32> written = call.IndexToWrite()) {
            attribute->header.index = *written;
            return NoError;
        }
        const GS::UniString* name = attribute->header.uniStringNamePtr;
        if (name == nullptr || name->IsEmpty())
            return APIERR_BADPARS;
        API_AttributeIndex index = 0;
        GSErrCode code = NoError;
        if (attribute->header.typeID == API_LayerID) {
            code = state.project.CreateLayer(*name, attribute->header.flags,
                                             attribute->layer.intersectionGroup, &index);
        } else {
            std::optional<std::vector<LayerState>> states = StatesOf(state.project, defs);
            code = state.project.CreateCombination(
                *name, attribute->header.flags, attribute->layerComb.layerCount,
                states ? std::move(*states) : std::vector<LayerState>(), &index);
            // In a shared project a new combination is reserved for the user who made it, as a
            // collaboration server does.
            if (code == NoError && state.project.IsShared())
                state.project.SetReserved(index, true);
            if (code == NoError && call.Tracing())
                call.AddDetail(
                    DescribeStoredStates(state.project, state.project.FindCombination(index)->states));
        }
        if (code == NoError) {
            attribute->header.index = index;
            call.SetOutcome("index " + std::to_string(index));
        }
        return code;
    });
}

GSErrCode ServeModifyAttribute(Host::State& state, API_Attribute* attribute, API_AttributeDefExt* defs) {
    ServiceCall call(state, Operation::ModifyAttribute);
    const std::string indexText =
        attribute != nullptr
            ? ", " + IndexText(state.project, attribute->header.typeID, attribute->header.index)
            : std::string();
    call.SetArguments(WrittenRecordText(attribute, defs, indexText, "kept"));
    KeepWritten(state, state.lastModified, attribute, defs);
    CheckReservedWords(state, Operation::ModifyAttribute, defs);
    return call.Run([&] {
        if (attribute == nullptr || !IsKnownType(attribute->header.typeID))
            return APIERR_BADPARS;
        if (attribute->header.typeID == API_LayerID)
            return ModifyLayer(state, attribute);
        return ModifyCombination(state, call, attribute, defs);
    });
}

GSErrCode ServeGetCurrentLayerCombination(Host::State& state, API_AttributeIndex* index) {
    ServiceCall call(state, Operation::GetCurrentLayerCombination);
    return call.Run([&] {
        if (index == nullptr)
            return APIERR_BADPARS;
        if (const std::optional<Int32> written = call.IndexToWrite()) {
            *index = *written;
            return NoError;
        }
        *index = state.project.CurrentCombination();
        call.SetOutcome(*index == 0 ? "index 0 (none: \"Individuell\")"
                                    : IndexText(state.project, API_LayerCombID, *index));
        return NoError;
    });
}

GSErrCode ServeSetCurrentLayerCombination(Host::State& state, const API_AttributeIndex* index) {
    ServiceCall call(state, Operation::SetCurrentLayerCombination);
    call.SetArguments(index != nullptr ? IndexText(state.project, API_LayerCombID, *index) : "null");
    return call.Run([&] {
        if (index == nullptr)
            return APIERR_BADPARS;
        std::vector<LayerState> before;
        if (call.Tracing())
            before = state.project.CurrentLayerStates();
        const GSErrCode code = state.project.SetCurrent(*index);
        if (code == NoError && call.Tracing())
            call.AddDetail(DescribeStateChanges(state.project, before, state.project.CurrentLayerStates()));
        return code;
    });
}

} // namespace Bench
