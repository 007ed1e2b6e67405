#include <Bench/Abbreviated.hpp>
#include <Bench/BoundedRead.hpp>
#include <Bench/ProjectFile.hpp>
#include <Bench/Utf8Path.hpp>

#include "FieldPath.hpp"
#include "JsonDocument.hpp"
#include "JsonLines.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace Bench {

namespace {

using Json = nlohmann::json;

// Whatever a module writes, a saved project must load again.
constexpr Int64 AnyGroup = std::numeric_limits<Int32>::min();

const char* const FlagsExpectation = "expected a number or a list of \"hidden\"/\"locked\"/\"wireframe\"";

struct FlagName {
    const char* name;
    GSFlags bit;
};

constexpr FlagName FlagNames[] = {
    {"hidden", API_LayerFlag_Hidden},
    {"locked", API_LayerFlag_Locked},
    {"wireframe", API_LayerFlag_Wireframe},
};

// The fields of each object of a project file.
constexpr std::string_view RootFields[] = {"shared", "current", "next", "layers", "combinations"};
constexpr std::string_view LayerFields[] = {"name", "index", "flags", "group"};
constexpr std::string_view CombinationFields[] = {"name", "index", "reserved", "flags", "count", "states"};
constexpr std::string_view StateFields[] = {"layer", "flags", "group"};
constexpr std::string_view NextFields[] = {"layer", "combination"};

std::string Joined(std::span<const std::string_view> names) {
    std::string text;
    for (const std::string_view name : names)
        text.append(text.empty() ? "" : ", ").append(name);
    return text;
}

// The members of an object by field, in the order of the field list; those the object lacks empty.
template <std::size_t Count>
using Members = std::array<std::optional<JsonValue>, Count>;

// Reads a parsed document into a project, naming the line and field of the first thing that is wrong.
class ProjectReader {
public:
    ProjectReader(const ParsedJson& parsed, std::string_view text, std::string source)
        : root(parsed.document.Root()), duplicateKey(parsed.duplicateKey), lines(text, MaxProjectDepth),
          source(std::move(source)) {}

    Project Read() {
        if (duplicateKey) {
            const auto duplicate = lines.FirstDuplicate();
            throw ProjectFileError(source, duplicate ? duplicate->line : 1, duplicate ? duplicate->path : "",
                                   duplicate ? "appears twice" : "a key appears twice");
        }
        const FieldPath document;
        const auto [shared, current, next, layers, combinations] = RequireObject(root, document, RootFields);
        if (shared)
            project.SetShared(ReadBool(*shared, document.Member("shared")));
        ReadLayers(layers, document.Member("layers"));
        ReadCombinations(combinations, document.Member("combinations"));
        ReadCurrent(current, document.Member("current"));
        ReadNext(next, document.Member("next"));
        return std::move(project);
    }

private:
    [[noreturn]] void Fail(const FieldPath& path, const std::string& problem) const {
        const std::string field = path.ToString();
        throw ProjectFileError(source, lines.LineOf(field), field, problem);
    }

    // Of several unknown fields, the first in byte order is named, whatever the order of the text.
    template <std::size_t Count>
    Members<Count> RequireObject(const JsonValue& value, const FieldPath& path,
                                 const std::string_view (&fields)[Count]) const {
        if (!value.IsObject())
            Fail(path, "expected an object with the fields " + Joined(fields));
        Members<Count> members;
        std::optional<std::string_view> unknown;
        for (std::size_t i = 0; i < value.Size(); ++i) {
            const JsonValue member = value[i];
            const std::string_view key = member.Key();
            const auto field = std::find_if(std::begin(fields), std::end(fields),
                                            [key](std::string_view name) { return SameKey(key, name); });
            if (field != std::end(fields))
                members[static_cast<std::size_t>(field - std::begin(fields))] = member;
            else if (!unknown || key < *unknown)
                unknown = key;
        }
        if (unknown)
            Fail(path.Member(*unknown), "unknown field (expected one of " + Joined(fields) + ")");
        return members;
    }

    const JsonValue& RequireArray(const JsonValue& value, const FieldPath& path) const {
        if (!value.IsArray())
            Fail(path, "expected a list");
        return value;
    }

    bool ReadBool(const JsonValue& value, const FieldPath& path) const {
        if (!value.IsBoolean())
            Fail(path, "expected true or false");
        return value.Boolean();
    }

    Int64 ReadInteger(const JsonValue& value, const FieldPath& path, Int64 lowest, Int64 highest) const {
        if (!value.IsWholeNumber())
            Fail(path, "expected a whole number");
        if (value.IsUnsigned() && value.Unsigned() > static_cast<UInt64>(highest))
            Fail(path, "expected a number from " + std::to_string(lowest) + " to " + std::to_string(highest));
        const Int64 number = value.Integer();
        if (number < lowest || number > highest)
            Fail(path, "expected a number from " + std::to_string(lowest) + " to " + std::to_string(highest));
        return number;
    }

    Int32 ReadInt32(const JsonValue& value, const FieldPath& path, Int64 lowest) const {
        return static_cast<Int32>(ReadInteger(value, path, lowest, std::numeric_limits<Int32>::max()));
    }

    // An attribute's index, or with `counter` the index the next attribute gets: one the host can hand out.
    API_AttributeIndex ReadIndex(const JsonValue& value, const FieldPath& path, bool counter = false) const {
        return static_cast<API_AttributeIndex>(
            ReadInteger(value, path, 1, MaxAttributeIndex + (counter ? 1 : 0)));
    }

    GS::UniString ReadName(const std::optional<JsonValue>& value, const FieldPath& path,
                           const char* field) const {
        if (!value)
            Fail(path, std::string("missing \"") + field + "\"");
        if (!value->IsString() || value->String().empty())
            Fail(path.Member(field), "expected a name in double quotes");
        const std::string_view name = value->String();
        return GS::UniString::FromUtf8(name.data(), name.size());
    }

    GSFlags ReadFlags(const JsonValue& value, const FieldPath& path, GSFlags highest) const {
        if (value.IsWholeNumber()) {
            const Int64 flags = ReadInteger(value, path, 0, highest);
            return static_cast<GSFlags>(flags);
        }
        if (!value.IsArray())
            Fail(path, FlagsExpectation);
        GSFlags flags = 0;
        for (std::size_t i = 0; i < value.Size(); ++i)
            flags |= ReadFlag(value[i], path.Element(i), highest);
        return flags;
    }

    GSFlags ReadFlag(const JsonValue& value, const FieldPath& path, GSFlags highest) const {
        if (value.IsWholeNumber())
            return static_cast<GSFlags>(ReadInteger(value, path, 0, highest));
        if (value.IsString()) {
            for (const FlagName& flag : FlagNames) {
                if (value.String() == flag.name)
                    return flag.bit;
            }
            Fail(path, "unknown flag \"" + Abbreviated(value.String()) +
                           "\" (expected \"hidden\", \"locked\" or \"wireframe\")");
        }
        Fail(path, FlagsExpectation);
    }

    void ReadLayers(const std::optional<JsonValue>& value, const FieldPath& listPath) {
        if (!value)
            return;
        const JsonValue& list = RequireArray(*value, listPath);
        std::vector<Listed<Layer>> read;
        read.reserve(list.Size());
        API_AttributeIndex next = project.NextLayerIndex();
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const FieldPath path = listPath.Element(i);
            const JsonValue entry = list[i];
            const auto [name, index, flags, group] = RequireObject(entry, path, LayerFields);
            Layer layer;
            layer.name = ReadName(name, path, "name");
            layer.index = index ? ReadIndex(*index, path.Member("index")) : next;
            if (flags)
                layer.flags = ReadFlags(*flags, path.Member("flags"), 0xFFFFFFFFu);
            if (group)
                layer.intersectionGroup = ReadInt32(*group, path.Member("group"), AnyGroup);
            next = std::max(next, layer.index + 1);
            read.push_back({i, std::move(layer)});
        }
        project.ReserveLayers(read.size());
        InsertInIndexOrder(listPath, read, [this](Layer layer) { project.InsertLayer(std::move(layer)); });
    }

    void ReadCombinations(const std::optional<JsonValue>& value, const FieldPath& listPath) {
        if (!value)
            return;
        const JsonValue& list = RequireArray(*value, listPath);
        std::vector<Listed<LayerCombination>> read;
        read.reserve(list.Size());
        API_AttributeIndex next = project.NextCombinationIndex();
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const FieldPath path = listPath.Element(i);
            const JsonValue entry = list[i];
            const auto [name, index, reserved, flags, count, states] =
                RequireObject(entry, path, CombinationFields);
            LayerCombination combination;
            combination.name = ReadName(name, path, "name");
            combination.index = index ? ReadIndex(*index, path.Member("index")) : next;
            if (reserved)
                combination.reserved = ReadBool(*reserved, path.Member("reserved"));
            if (flags)
                combination.flags = ReadFlags(*flags, path.Member("flags"), 0xFFFFFFFFu);
            if (states)
                combination.states = ReadStates(*states, path.Member("states"));
            combination.layerCount = count ? ReadInt32(*count, path.Member("count"), 0)
                                           : static_cast<Int32>(combination.states.size());
            next = std::max(next, combination.index + 1);
            read.push_back({i, std::move(combination)});
        }
        InsertInIndexOrder(listPath, read, [this](LayerCombination combination) {
            project.InsertCombination(std::move(combination));
        });
    }

    std::vector<LayerState> ReadStates(const JsonValue& value, const FieldPath& path) const {
        const JsonValue& list = RequireArray(value, path);
        std::vector<LayerState> states;
        states.reserve(list.Size());
        std::unordered_set<API_AttributeIndex> given;
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const FieldPath statePath = path.Element(i);
            const JsonValue entry = list[i];
            const auto [layer, flags, group] = RequireObject(entry, statePath, StateFields);
            LayerState state;
            state.layer = ReadLayerReference(layer, statePath);
            if (!given.insert(state.layer).second)
                Fail(statePath.Member("layer"), "this layer's state is given twice");
            state.stat.flags =
                flags ? static_cast<UInt16>(ReadFlags(*flags, statePath.Member("flags"), 0xFFFF)) : 0;
            state.stat.intersectionGroup = group ? ReadInt32(*group, statePath.Member("group"), AnyGroup) : 1;
            states.push_back(state);
        }
        return states;
    }

    API_AttributeIndex ReadLayerReference(const std::optional<JsonValue>& value,
                                          const FieldPath& path) const {
        const FieldPath member = path.Member("layer");
        if (!value)
            Fail(path, "missing \"layer\"");
        if (value->IsWholeNumber()) {
            const Int32 index = ReadInt32(*value, member, 1);
            if (project.FindLayer(index) == nullptr)
                Fail(member, "no layer has the index " + std::to_string(index));
            return index;
        }
        if (!value->IsString())
            Fail(member, "expected a layer's name or index");
        const std::string_view name = value->String();
        const Layer* layer = project.FindLayer(GS::UniString::FromUtf8(name.data(), name.size()));
        if (layer == nullptr)
            Fail(member, "no layer is named \"" + Abbreviated(name) + "\"");
        return layer->index;
    }

    void ReadCurrent(const std::optional<JsonValue>& value, const FieldPath& path) {
        if (!value || value->IsNull())
            return;
        if (!value->IsString())
            Fail(path, "expected a layer combination's name, or null for none");
        const std::string_view name = value->String();
        const LayerCombination* combination =
            project.FindCombination(GS::UniString::FromUtf8(name.data(), name.size()));
        if (combination == nullptr)
            Fail(path, "no layer combination is named \"" + Abbreviated(name) + "\"");
        project.RestoreCurrent(combination->index);
    }

    void ReadNext(const std::optional<JsonValue>& value, const FieldPath& path) {
        if (!value)
            return;
        const auto [layerValue, combinationValue] = RequireObject(*value, path, NextFields);
        const API_AttributeIndex layer =
            layerValue ? ReadIndex(*layerValue, path.Member("layer"), true) : project.NextLayerIndex();
        const API_AttributeIndex combination =
            combinationValue ? ReadIndex(*combinationValue, path.Member("combination"), true)
                             : project.NextCombinationIndex();
        Insert(path, [&] { project.SetNextIndices(layer, combination); });
    }

    // An attribute as read, and its place in the file's list.
    template <class Attribute>
    struct Listed {
        std::size_t position;
        Attribute attribute;
    };

    // Inserts ascending by index, so that the project only ever appends, in whatever order the file lists
    // them; of two with one index, the later in the file is the one refused.
    // Only the attributes' places are sorted: the attributes themselves, names and states, move once.
    template <class Attribute, class InsertOne>
    void InsertInIndexOrder(const FieldPath& list, std::vector<Listed<Attribute>>& read,
                            InsertOne insertOne) {
        // Each index with its place in `read`, which orders two of one index as the file lists them.
        std::vector<std::pair<API_AttributeIndex, std::size_t>> order;
        order.reserve(read.size());
        for (std::size_t at = 0; at < read.size(); ++at)
            order.emplace_back(read[at].attribute.index, at);
        std::sort(order.begin(), order.end());
        for (const auto& place : order) {
            Listed<Attribute>& each = read[place.second];
            Insert(list.Element(each.position), [&] { insertOne(std::move(each.attribute)); });
        }
    }

    // Runs a change of the project; its refusal becomes an error at `path`.
    template <class Change>
    void Insert(const FieldPath& path, Change change) {
        try {
            change();
        } catch (const ProjectFileError&) {
            throw;
        } catch (const Error& error) {
            Fail(path, error.what());
        }
    }

    JsonValue root;
    bool duplicateKey;
    JsonLines lines;
    std::string source;
    Project project;
};

// ----- Writing

Json FlagsToJson(GSFlags flags) {
    GSFlags named = 0;
    for (const FlagName& flag : FlagNames)
        named |= flag.bit;
    if ((flags & ~named) != 0)
        return flags;
    Json list = Json::array();
    for (const FlagName& flag : FlagNames) {
        if ((flags & flag.bit) != 0)
            list.push_back(flag.name);
    }
    return list;
}

nlohmann::ordered_json LayerToJson(const Layer& layer) {
    nlohmann::ordered_json entry;
    entry["index"] = layer.index;
    entry["name"] = layer.name.ToUtf8();
    entry["flags"] = FlagsToJson(layer.flags);
    entry["group"] = layer.intersectionGroup;
    return entry;
}

nlohmann::ordered_json CombinationToJson(const Project& project, const LayerCombination& combination) {
    nlohmann::ordered_json entry;
    entry["index"] = combination.index;
    entry["name"] = combination.name.ToUtf8();
    entry["flags"] = FlagsToJson(combination.flags);
    entry["count"] = combination.layerCount;
    entry["reserved"] = combination.reserved;
    nlohmann::ordered_json states = nlohmann::ordered_json::array();
    for (const LayerState& state : combination.states) {
        nlohmann::ordered_json stateEntry;
        if (const Layer* layer = project.FindLayer(state.layer))
            stateEntry["layer"] = layer->name.ToUtf8();
        else
            stateEntry["layer"] = state.layer;
        stateEntry["flags"] = FlagsToJson(state.stat.flags);
        stateEntry["group"] = state.stat.intersectionGroup;
        states.push_back(std::move(stateEntry));
    }
    entry["states"] = std::move(states);
    return entry;
}

// The size is not given: a stream is read only to one byte beyond the limit.
std::string TooLarge() {
    return "the file has more than the " + std::to_string(MaxProjectFileBytes) +
           " bytes a project file may have";
}

} // namespace

ProjectFileError::ProjectFileError(const std::string& source, int line, const std::string& field,
                                   const std::string& problem)
    : Error(source + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
            (field.empty() ? "" : Abbreviated(field) + ": ") + problem),
      source(source), line(line), field(field), problem(problem) {}

Project ParseProject(std::string_view json, const std::string& sourceName) {
    if (json.size() > MaxProjectFileBytes)
        throw ProjectFileError(sourceName, 0, "", TooLarge());
    ParsedJson parsed = ParseJsonDocument(json, MaxProjectDepth);
    if (parsed.problem)
        throw ProjectFileError(sourceName, LineAt(json, parsed.problem->offset), "", parsed.problem->problem);
    return ProjectReader(parsed, json, sourceName).Read();
}

Project LoadProjectFile(const std::filesystem::path& path) {
    // Before opening it: Windows opens no folder as a file, and the reason would be lost.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw ProjectFileError(Bench::Utf8(path), 0, "", "is a folder, not a project file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ProjectFileError(Bench::Utf8(path), 0, "",
                               std::filesystem::exists(path) ? "cannot read the file" : "no such file");
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > MaxProjectFileBytes)
        throw ProjectFileError(Bench::Utf8(path), 0, "", TooLarge());
    return ParseProject(ReadAtMost(file, MaxProjectFileBytes), Bench::Utf8(path));
}

std::string ProjectToJson(const Project& project) {
    nlohmann::ordered_json root;
    root["shared"] = project.IsShared();
    const LayerCombination* current = project.FindCombination(project.CurrentCombination());
    root["current"] = current != nullptr ? nlohmann::ordered_json(current->name.ToUtf8()) : nullptr;
    root["next"] = {{"layer", project.NextLayerIndex()}, {"combination", project.NextCombinationIndex()}};
    root["layers"] = nlohmann::ordered_json::array();
    for (const Layer& layer : project.Layers())
        root["layers"].push_back(LayerToJson(layer));
    root["combinations"] = nlohmann::ordered_json::array();
    for (const LayerCombination& combination : project.Combinations())
        root["combinations"].push_back(CombinationToJson(project, combination));
    return root.dump(2) + "\n";
}

void SaveProjectFile(const Project& project, const std::filesystem::path& path) {
    const std::string text = ProjectToJson(project);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.flush();
    if (!file)
        throw Error("cannot write the project file \"" + Bench::Utf8(path) + "\"");
}

} // namespace Bench
