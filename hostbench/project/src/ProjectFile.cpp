/*
 * Turns JSON text into a project of layers and layer combinations, and a project back into JSON.
 * Loading bounds the text by size, parses it with a depth limit, then fills the project in stages,
 * so that later stages can look up what earlier ones inserted. A value that does not fit ends the
 * load with a ProjectFileError, whose line is found from the value's path in the document. Saving
 * runs the other way and shares the table of flag names with the reader, so that a name written is
 * a name understood.
 */
#include <Bench/Abbreviated.hpp>
#include <Bench/BoundedRead.hpp>
#include <Bench/ProjectFile.hpp>
#include <Bench/Quoted.hpp>
#include <Bench/Utf8Path.hpp>

#include "JsonDocument.hpp"
#include "JsonLines.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace Bench {

namespace {

using Json = nlohmann::json;

// Whatever a module writes, a saved project must load again.
constexpr Int64 AnyGroup = std::numeric_limits<Int32>::min();

// Spells out the names in FlagNames by hand, as does the unknown-flag message in ReadFlag; a flag
// added to the table has to be added to both texts.
const char* const FlagsExpectation = "expected a number or a list of \"hidden\"/\"locked\"/\"wireframe\"";

struct FlagName {
    const char* name;
    GSFlags bit;
};

// Read in both directions: ReadFlag goes from name to bit, FlagsToJson from bit to name. Renaming
// an entry makes project files that use the old name fail to load.
constexpr FlagName FlagNames[] = {
    {"hidden", API_LayerFlag_Hidden},
    {"locked", API_LayerFlag_Locked},
    {"wireframe", API_LayerFlag_Wireframe},
};

// The separator is left out while the text is still empty, so {"layer", "flags"} gives "layer,
// flags" and an empty list gives an empty text.
std::string Joined(std::initializer_list<const char*> names) {
    std::string text;
    for (const char* name : names)
        text += std::string(text.empty() ? "" : ", ") + name;
    return text;
}

// Reads a parsed document into a project, naming the line and field of the first thing that is wrong.
class ProjectReader {
public:
    // Keeps a reference to the parsed document, so `parsed` must outlive the reader. The text is
    // needed besides the document because the parsed values carry no line numbers; `lines` finds
    // them again.
    ProjectReader(const ParsedJson& parsed, std::string_view text, std::string source)
        : root(parsed.document), duplicateKey(parsed.duplicateKey), lines(text, MaxProjectDepth),
          source(std::move(source)) {}

    // Good for one call, since the project is moved out at the end. The order of the steps
    // matters: combination states refer to layers, "current" refers to a combination, and "next"
    // falls back on the indices that follow from what was inserted.
    Project Read() {
        if (duplicateKey) {
            const auto duplicate = lines.FirstDuplicate();
            throw ProjectFileError(source, duplicate ? duplicate->line : 1, duplicate ? duplicate->path : "",
                                   duplicate ? "appears twice" : "a key appears twice");
        }
        // An empty object passes: each top-level field is optional, and a missing one leaves the
        // project's initial value.
        RequireObject(root, "", {"shared", "current", "next", "layers", "combinations"});
        if (root.contains("shared"))
            project.SetShared(ReadBool(root["shared"], "shared"));
        ReadLayers();
        ReadCombinations();
        ReadCurrent();
        ReadNext();
        // The move is spelled out because `project` is a member, which a plain return would copy.
        return std::move(project);
    }

private:
    // Being [[noreturn]], it lets callers use a value right after its check, and lets ReadFlag end
    // without a return. The path has to be spelled the way MemberPath and ElementPath build it, or
    // LineOf has nothing to match.
    [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
        throw ProjectFileError(source, lines.LineOf(path), path, problem);
    }

    // Refuses unknown fields too, so a misspelt "flag" is reported instead of silently leaving the
    // flags at their default. A new field in the format must therefore be added to the caller's
    // list as well.
    void RequireObject(const Json& value, const std::string& path,
                       std::initializer_list<const char*> fields) const {
        if (!value.is_object())
            Fail(path, std::string("expected an object with the fields ") + Joined(fields));
        // Json keeps its keys sorted, so of several unknown fields the alphabetically first is
        // reported, not the first in the file.
        for (const auto& [key, member] : value.items()) {
            bool known = false;
            for (const char* field : fields)
                known = known || key == field;
            if (!known)
                Fail(MemberPath(path, key),
                     std::string("unknown field (expected one of ") + Joined(fields) + ")");
        }
    }

    // Hands back the same reference it was given, so the check can stand where the list is bound
    // to a name.
    const Json& RequireArray(const Json& value, const std::string& path) const {
        if (!value.is_array())
            Fail(path, "expected a list");
        return value;
    }

    bool ReadBool(const Json& value, const std::string& path) const {
        if (!value.is_boolean())
            Fail(path, "expected true or false");
        return value.get<bool>();
    }

    // Both bounds are inclusive, and `highest` must not be negative because it is compared as
    // unsigned. A number stored as floating point, such as 2.0, is refused even though its value
    // is whole.
    Int64 ReadInteger(const Json& value, const std::string& path, Int64 lowest, Int64 highest) const {
        if (!value.is_number_integer())
            Fail(path, "expected a whole number");
        // Has to come before the conversion to Int64, which would wrap large unsigned values:
        // 18446744073709551615 would turn into -1 and pass as an intersection group.
        if (value.is_number_unsigned() && value.get<UInt64>() > static_cast<UInt64>(highest))
            Fail(path, "expected a number from " + std::to_string(lowest) + " to " + std::to_string(highest));
        const Int64 number = value.get<Int64>();
        if (number < lowest || number > highest)
            Fail(path, "expected a number from " + std::to_string(lowest) + " to " + std::to_string(highest));
        return number;
    }

    // The cast loses nothing as long as `lowest` is not below the smallest Int32; the upper bound
    // is fixed here.
    Int32 ReadInt32(const Json& value, const std::string& path, Int64 lowest) const {
        return static_cast<Int32>(ReadInteger(value, path, lowest, std::numeric_limits<Int32>::max()));
    }

    // An attribute's index, or with `counter` the index the next attribute gets: one the host can hand out.
    API_AttributeIndex ReadIndex(const Json& value, const std::string& path, bool counter = false) const {
        // The counter may stand one past the last index, which is its value once MaxAttributeIndex
        // itself has been given out.
        return static_cast<API_AttributeIndex>(
            ReadInteger(value, path, 1, MaxAttributeIndex + (counter ? 1 : 0)));
    }

    // Takes the enclosing object, not the value, so that a missing name is reported at the object
    // and a wrong or empty one at the field.
    GS::UniString ReadName(const Json& object, const std::string& path, const char* field) const {
        // The test must precede the lookup: on a const Json, operator[] with an absent key is
        // undefined behaviour. The other optional fields are guarded the same way.
        if (!object.contains(field))
            Fail(path, std::string("missing \"") + field + "\"");
        const Json& value = object[field];
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            Fail(MemberPath(path, field), "expected a name in double quotes");
        const std::string& name = value.get_ref<const std::string&>();
        return GS::UniString::FromUtf8(name.data(), name.size());
    }

    // Accepts the whole flag word as a number, or a list whose elements are combined with OR. An
    // element may be a name or a number, so ["hidden", 8] gives the hidden bit together with 8,
    // and an empty list gives 0. `highest` bounds each number.
    GSFlags ReadFlags(const Json& value, const std::string& path, GSFlags highest) const {
        if (value.is_number_integer()) {
            const Int64 flags = ReadInteger(value, path, 0, highest);
            return static_cast<GSFlags>(flags);
        }
        if (!value.is_array())
            Fail(path, FlagsExpectation);
        GSFlags flags = 0;
        for (std::size_t i = 0; i < value.size(); ++i)
            flags |= ReadFlag(value[i], ElementPath(path, i), highest);
        return flags;
    }

    GSFlags ReadFlag(const Json& value, const std::string& path, GSFlags highest) const {
        if (value.is_number_integer())
            return static_cast<GSFlags>(ReadInteger(value, path, 0, highest));
        if (value.is_string()) {
            for (const FlagName& flag : FlagNames) {
                // The comparison is exact, so "Hidden" with a capital letter counts as an unknown
                // flag.
                if (value.get_ref<const std::string&>() == flag.name)
                    return flag.bit;
            }
            Fail(path, "unknown flag " + Quoted(Abbreviated(value.get_ref<const std::string&>())) +
                           " (expected \"hidden\", \"locked\" or \"wireframe\")");
        }
        Fail(path, FlagsExpectation);
    }

    // Collects the whole list before inserting anything, because entries may come in any index
    // order. An entry without an index gets the one after the highest so far: starting from 1, the
    // indices 5, none, 2, none become 5, 6, 2, 7.
    void ReadLayers() {
        if (!root.contains("layers"))
            return;
        const Json& list = RequireArray(root["layers"], "layers");
        std::vector<Listed<Layer>> read;
        API_AttributeIndex next = project.NextLayerIndex();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = ElementPath("layers", i);
            const Json& entry = list[i];
            RequireObject(entry, path, {"name", "index", "flags", "group"});
            Layer layer;
            layer.name = ReadName(entry, path, "name");
            layer.index =
                entry.contains("index") ? ReadIndex(entry["index"], MemberPath(path, "index")) : next;
            // An absent "flags" or "group" keeps the value a new Layer starts with.
            if (entry.contains("flags"))
                layer.flags = ReadFlags(entry["flags"], MemberPath(path, "flags"), 0xFFFFFFFFu);
            if (entry.contains("group"))
                layer.intersectionGroup = ReadInt32(entry["group"], MemberPath(path, "group"), AnyGroup);
            // Must run before the layer is moved into the list. Taking the maximum keeps a low
            // explicit index from pulling the counter back onto indices already used.
            next = std::max(next, layer.index + 1);
            read.push_back({i, std::move(layer)});
        }
        InsertInIndexOrder("layers", read, [this](Layer layer) { project.InsertLayer(std::move(layer)); });
    }

    // Follows the same scheme as ReadLayers, with a counter of its own. The layers must already be
    // in the project, since ReadStates resolves each reference against it.
    void ReadCombinations() {
        if (!root.contains("combinations"))
            return;
        const Json& list = RequireArray(root["combinations"], "combinations");
        std::vector<Listed<LayerCombination>> read;
        API_AttributeIndex next = project.NextCombinationIndex();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = ElementPath("combinations", i);
            const Json& entry = list[i];
            RequireObject(entry, path, {"name", "index", "reserved", "flags", "count", "states"});
            LayerCombination combination;
            combination.name = ReadName(entry, path, "name");
            combination.index =
                entry.contains("index") ? ReadIndex(entry["index"], MemberPath(path, "index")) : next;
            if (entry.contains("reserved"))
                combination.reserved = ReadBool(entry["reserved"], MemberPath(path, "reserved"));
            if (entry.contains("flags"))
                combination.flags = ReadFlags(entry["flags"], MemberPath(path, "flags"), 0xFFFFFFFFu);
            if (entry.contains("states"))
                combination.states = ReadStates(entry["states"], MemberPath(path, "states"));
            // The count is stored as given and need not equal the number of states; without one,
            // three listed states give a count of 3.
            combination.layerCount = entry.contains("count")
                                         ? ReadInt32(entry["count"], MemberPath(path, "count"), 0)
                                         : static_cast<Int32>(combination.states.size());
            next = std::max(next, combination.index + 1);
            read.push_back({i, std::move(combination)});
        }
        InsertInIndexOrder("combinations", read, [this](LayerCombination combination) {
            project.InsertCombination(std::move(combination));
        });
    }

    // Keeps the states in file order. An absent "flags" means 0 and an absent "group" means 1.
    std::vector<LayerState> ReadStates(const Json& value, const std::string& path) const {
        const Json& list = RequireArray(value, path);
        std::vector<LayerState> states;
        std::unordered_set<API_AttributeIndex> given;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string statePath = ElementPath(path, i);
            const Json& entry = list[i];
            RequireObject(entry, statePath, {"layer", "flags", "group"});
            LayerState state;
            state.layer = ReadLayerReference(entry, statePath);
            // Compares resolved indices, so a layer given once by name and once by index is caught
            // too: if "Walls" has index 3, the references "Walls" and 3 clash.
            if (!given.insert(state.layer).second)
                Fail(MemberPath(statePath, "layer"), "this layer's state is given twice");
            // State flags are stored in 16 bits, so the limit 0xFFFF refuses a larger number
            // before the cast could cut it off.
            state.stat.flags =
                entry.contains("flags")
                    ? static_cast<UInt16>(ReadFlags(entry["flags"], MemberPath(statePath, "flags"), 0xFFFF))
                    : 0;
            state.stat.intersectionGroup =
                entry.contains("group") ? ReadInt32(entry["group"], MemberPath(statePath, "group"), AnyGroup)
                                        : 1;
            states.push_back(state);
        }
        return states;
    }

    // The JSON type decides the meaning: 3 is an index, while "3" is a layer's name. Either way
    // the layer must exist, and the result is its index.
    API_AttributeIndex ReadLayerReference(const Json& entry, const std::string& path) const {
        const std::string member = MemberPath(path, "layer");
        if (!entry.contains("layer"))
            Fail(path, "missing \"layer\"");
        const Json& value = entry["layer"];
        if (value.is_number_integer()) {
            const Int32 index = ReadInt32(value, member, 1);
            if (project.FindLayer(index) == nullptr)
                Fail(member, "no layer has the index " + std::to_string(index));
            return index;
        }
        if (!value.is_string())
            Fail(member, "expected a layer's name or index");
        const std::string& name = value.get_ref<const std::string&>();
        const Layer* layer = project.FindLayer(GS::UniString::FromUtf8(name.data(), name.size()));
        if (layer == nullptr)
            Fail(member, "no layer is named " + Quoted(Abbreviated(name)));
        return layer->index;
    }

    // A missing "current" and an explicit null are treated alike: no combination is restored.
    void ReadCurrent() {
        if (!root.contains("current") || root["current"].is_null())
            return;
        const Json& value = root["current"];
        if (!value.is_string())
            Fail("current", "expected a layer combination's name, or null for none");
        const std::string& name = value.get_ref<const std::string&>();
        const LayerCombination* combination =
            project.FindCombination(GS::UniString::FromUtf8(name.data(), name.size()));
        if (combination == nullptr)
            Fail("current", "no layer combination is named " + Quoted(Abbreviated(name)));
        project.RestoreCurrent(combination->index);
    }

    // Runs after the insertions, so a counter left out takes the project's own next index at that
    // point. With "next" missing altogether, nothing is set.
    void ReadNext() {
        if (!root.contains("next"))
            return;
        const Json& next = root["next"];
        RequireObject(next, "next", {"layer", "combination"});
        const API_AttributeIndex layer =
            next.contains("layer") ? ReadIndex(next["layer"], "next.layer", true) : project.NextLayerIndex();
        const API_AttributeIndex combination = next.contains("combination")
                                                   ? ReadIndex(next["combination"], "next.combination", true)
                                                   : project.NextCombinationIndex();
        // Both counters are set in one change, so a refusal is reported at "next" and not at one
        // of its members.
        Insert([] { return std::string("next"); }, [&] { project.SetNextIndices(layer, combination); });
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
    void InsertInIndexOrder(const char* list, std::vector<Listed<Attribute>>& read, InsertOne insertOne) {
        // Holds positions in `read`, not indices of attributes. For attributes with the indices 5,
        // 2, 5 it becomes 1, 0, 2.
        std::vector<std::size_t> order(read.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Stability matters for equal indices: it keeps them in file order, which decides which of
        // the two is refused.
        std::stable_sort(order.begin(), order.end(), [&read](std::size_t a, std::size_t b) {
            return read[a].attribute.index < read[b].attribute.index;
        });
        for (const std::size_t at : order) {
            Listed<Attribute>& each = read[at];
            // The path uses the entry's place in the file, not its place in the sorted order, so
            // the error points at the line the user wrote. The position is still valid after the
            // attribute has been moved out.
            Insert([&] { return ElementPath(list, each.position); },
                   [&] { insertOne(std::move(each.attribute)); });
        }
    }

    // Runs a change of the project; its refusal becomes an error at the path `pathOf` spells out.
    template <class PathOf, class Change>
    void Insert(PathOf pathOf, Change change) {
        // The path comes as a callable so that its text is built only when the change fails.
        try {
            // ProjectFileError derives from Error, so its handler has to come first; otherwise an
            // error that already names its place would be wrapped in a second one.
            change();
        } catch (const ProjectFileError&) {
            throw;
        } catch (const Error& error) {
            Fail(pathOf(), error.what());
        }
    }

    // Belongs to the caller's ParsedJson. Being const, it cannot gain fields through operator[]
    // while it is read.
    const Json& root;
    bool duplicateKey;
    JsonLines lines;
    std::string source;
    // Grows from stage to stage and doubles as the lookup table for layer references and the
    // current combination.
    Project project;
};

// ----- Writing

Json FlagsToJson(GSFlags flags) {
    // One bit outside FlagNames is enough to write the whole word as a number, since a list of
    // names would lose that bit. Otherwise the result is a list of names, empty for 0; ReadFlags
    // takes both forms.
    GSFlags named = 0;
    for (const FlagName& flag : FlagNames)
        named |= flag.bit;
    if ((flags & ~named) != 0)
        return flags;
    // Starts as an explicit array because a default-made Json is null, which ReadFlags refuses.
    Json list = Json::array();
    for (const FlagName& flag : FlagNames) {
        if ((flags & flag.bit) != 0)
            list.push_back(flag.name);
    }
    return list;
}

// An ordered_json writes fields in the order they are assigned, so index and name lead each entry;
// a plain Json would sort them alphabetically.
nlohmann::ordered_json LayerToJson(const Layer& layer) {
    nlohmann::ordered_json entry;
    entry["index"] = layer.index;
    entry["name"] = layer.name.ToUtf8();
    entry["flags"] = FlagsToJson(layer.flags);
    entry["group"] = layer.intersectionGroup;
    return entry;
}

// Needs the project as well, because a state holds just the index of its layer while the file
// shows the layer's name.
nlohmann::ordered_json CombinationToJson(const Project& project, const LayerCombination& combination) {
    nlohmann::ordered_json entry;
    entry["index"] = combination.index;
    entry["name"] = combination.name.ToUtf8();
    entry["flags"] = FlagsToJson(combination.flags);
    entry["count"] = combination.layerCount;
    entry["reserved"] = combination.reserved;
    // Made an array up front so that a combination without states is written as [] and not as
    // null, which RequireArray would refuse.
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

// Builds a message such as "house.json:12: next.layer: expected a whole number". A line of 0 or an
// empty field drops that part. The message shortens the field, while the member keeps it in full.
ProjectFileError::ProjectFileError(const std::string& source, int line, const std::string& field,
                                   const std::string& problem)
    : Error(source + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
            (field.empty() ? "" : Abbreviated(field) + ": ") + problem),
      source(source), line(line), field(field), problem(problem) {}

Project ParseProject(std::string_view json, const std::string& sourceName) {
    if (json.size() > MaxProjectFileBytes)
        throw ProjectFileError(sourceName, 0, "", TooLarge());
    // Stays a named local because ProjectReader refers to its document until Read returns.
    ParsedJson parsed = ParseJsonDocument(json, MaxProjectDepth);
    if (parsed.problem)
        throw ProjectFileError(sourceName, LineAt(json, parsed.problem->offset), "", parsed.problem->problem);
    return ProjectReader(parsed, json, sourceName).Read();
}

Project LoadProjectFile(const std::filesystem::path& path) {
    // Before opening it: Windows opens no folder as a file, and the reason would be lost.
    std::error_code error;
    // The overload with an error code does not throw; if the check itself fails it returns false,
    // and opening the file decides.
    if (std::filesystem::is_directory(path, error))
        throw ProjectFileError(Bench::Utf8(path), 0, "", "is a folder, not a project file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ProjectFileError(Bench::Utf8(path), 0, "",
                               std::filesystem::exists(path) ? "cannot read the file" : "no such file");
    // Refuses a large file before reading it. Where the size cannot be told, `error` is set and
    // the value means nothing, so the limit falls to the bounded read below, whose extra byte
    // makes ParseProject refuse the text.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > MaxProjectFileBytes)
        throw ProjectFileError(Bench::Utf8(path), 0, "", TooLarge());
    return ParseProject(ReadAtMost(file, MaxProjectFileBytes), Bench::Utf8(path));
}

// Its fields match those that ProjectReader accepts; a field added here must be added there too,
// or saved files are refused as having an unknown one.
std::string ProjectToJson(const Project& project) {
    nlohmann::ordered_json root;
    root["shared"] = project.IsShared();
    const LayerCombination* current = project.FindCombination(project.CurrentCombination());
    // With no current combination to be found, null is written, which ReadCurrent accepts as none.
    root["current"] = current != nullptr ? nlohmann::ordered_json(current->name.ToUtf8()) : nullptr;
    // Written explicitly because the counters can lie beyond the highest listed index, and the
    // entries alone would not bring that back.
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
    // The text is complete before the file is opened, since opening truncates it: if building the
    // text throws, the previous file is left as it was.
    const std::string text = ProjectToJson(project);
    // Binary mode keeps the line ends as written; in text mode Windows would turn each newline
    // into two characters.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Writes are buffered, so a full disk may show only on flushing. The test after it also covers
    // a file that could not be opened; left to the destructor, a failure would go unnoticed.
    file.flush();
    if (!file)
        throw Error("cannot write the project file " + Quoted(Bench::Utf8(path)));
}

} // namespace Bench
