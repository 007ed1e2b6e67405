// Checks of the host's state: combinations and what they store, layers, the current combination, menus, the
// result byte of the last palette message.
#include "ProjectLookup.hpp"
#include "RunnerState.hpp"
#include "Script/Lexer.hpp"

#include <Bench/ChangeSummary.hpp>
#include <Bench/Operation.hpp>

#include <algorithm>

namespace Script {

namespace {

// The combination of exactly that name; a name that differs only in case is a different name here.
const Bench::LayerCombination& ExactCombination(const Bench::Project& project, const std::string& name) {
    // The lookup ignores case, so a hit is only a candidate: asking for "walls" when the project
    // holds "Walls" gets past the null test and fails at the exact comparison, where the message
    // shows the name as the host has it.
    const Bench::LayerCombination* found = project.FindCombination(ToUniString(name));
    // Expected never returns, so `found` is not null from here on.
    if (found == nullptr)
        Expected("the layer combination " + Quote(name), "none of that name");
    if (found->name.ToUtf8() != name)
        Expected("the layer combination " + Quote(name), Quote(found->name.ToUtf8()));
    return *found;
}

// `layerOption` holds two arguments: the layer's name, then the words for the wanted state. The
// name is resolved in the project first, because a combination keeps its states by layer index and
// not by name.
void ExpectStoredLayer(const Bench::Project& project, const Bench::LayerCombination& combination,
                       const std::vector<Arg>& layerOption) {
    const Bench::Layer& layer = FindLayer(project, layerOption[0].text);
    const LayerStateWords& wanted = layerOption[1].states;
    const std::string what = Quote(combination.name.ToUtf8()) + " storing " + Quote(layer.name.ToUtf8());
    const API_LayerStat* stored = combination.FindState(layer.index);
    // A missing state is reported apart from a wrong one, since there are no flags or group to
    // describe.
    if (stored == nullptr)
        Expected(what, "no state stored for that layer");
    if (!wanted.Matches(stored->flags, stored->intersectionGroup))
        Expected(what + " " + wanted.ToString(),
                 DescribeLayerState(stored->flags, stored->intersectionGroup));
}

// The name must match exactly. The options `index`, `count` and `layer` are each checked only when
// given, so a command without options asks only that the combination exists. The first mismatch
// throws, so the later options are not looked at.
void ExpectCombination(Runner::State& state, const Command& command) {
    const Bench::Project& project = state.host.GetProject();
    const Bench::LayerCombination& combination = ExactCombination(project, command.args[0].text);
    const std::string what = "the layer combination " + Quote(combination.name.ToUtf8());
    if (const Arg* index = command.Option("index"); index != nullptr && combination.index != index->number)
        Expected(what + " at index " + std::to_string(index->number),
                 "index " + std::to_string(combination.index));
    if (const Arg* count = command.Option("count");
        count != nullptr && combination.layerCount != count->number)
        Expected(what + " with a stored count of " + std::to_string(count->number),
                 std::to_string(combination.layerCount));
    if (command.HasOption("layer"))
        ExpectStoredLayer(project, combination, command.options.at("layer"));
}

// `expect no-combination` matches names exactly, as `expect combination` does; `any-case` asks for no name
// equal without regard to case, as the host compares names.
void ExpectNoCombination(Runner::State& state, const Command& command) {
    const Bench::Project& project = state.host.GetProject();
    const std::string& name = command.args[0].text;
    const Bench::LayerCombination* found = nullptr;
    // With "Walls" in the project, `walls` passes without `any-case` and fails with it. The plain
    // form compares the names itself, because FindCombination would also report the one that
    // differs in case.
    if (command.HasOption("any-case")) {
        found = project.FindCombination(ToUniString(name));
    } else {
        for (const Bench::LayerCombination& each : project.Combinations())
            if (each.name.ToUtf8() == name)
                found = &each;
    }
    if (found != nullptr)
        Expected("no layer combination " + Quote(command.args[0].text),
                 Quote(found->name.ToUtf8()) + " at index " + std::to_string(found->index));
}

// Looks at the layer's own flags and intersection group in the project, not at what a combination
// stores for it; that is the `layer` option of `expect combination`.
void ExpectLayer(Runner::State& state, const Command& command) {
    const Bench::Layer& layer = FindLayer(state.host.GetProject(), command.args[0].text);
    const LayerStateWords& wanted = command.args[1].states;
    if (!wanted.Matches(layer.flags, layer.intersectionGroup))
        Expected("the layer " + Quote(layer.name.ToUtf8()) + " " + wanted.ToString(),
                 DescribeLayerState(layer.flags, layer.intersectionGroup));
}

void ExpectCurrent(Runner::State& state, const Command& command) {
    const Bench::Project& project = state.host.GetProject();
    const std::string current = DescribeCurrent(project);
    // The word `none` stays bare while a name is quoted, so a combination that is itself called
    // "none" is not confused with having no current one. The comparison is on the text, so it
    // depends on DescribeCurrent writing both cases in this same form.
    const std::string wanted =
        command.args[0].IsWord("none") ? std::string("none") : Quote(command.args[0].text);
    if (current != wanted)
        Expected("the current combination " + wanted, current);
}

void ExpectMenu(Runner::State& state, const Command& command) {
    const Arg& menu = command.args[0];
    // A number looks the menu up by its id and a text by its name; the casts select the matching
    // FindMenu overload.
    const Bench::Menu* found = menu.IsNumber() ? state.host.FindMenu(static_cast<Int16>(menu.number))
                                               : state.host.FindMenu(std::string_view(menu.text));
    if (found == nullptr)
        Expected("the menu " + menu.ToString(), "no such menu registered");
    // `flags` and `raw` are compared only when given. `raw` must equal the whole resource text,
    // not a part of it.
    if (const Arg* flags = command.Option("flags"); flags != nullptr && found->itemFlags != flags->number)
        Expected("the menu " + menu.ToString() + " with item flags " + std::to_string(flags->number),
                 "item flags " + std::to_string(found->itemFlags));
    if (const Arg* raw = command.Option("raw"); raw != nullptr && found->resourceText != raw->text)
        Expected("the menu " + menu.ToString() + " from the string " + Quote(raw->text),
                 Quote(found->resourceText));
}

void ExpectResult(Runner::State& state, const Command& command) {
    // Unlike the checks of written records, this one does not compare with `segmentStart`: it
    // looks at whatever message `lastPalette` holds.
    if (!state.lastPalette)
        Expected("a palette result byte", "no palette message sent yet");
    const Bench::PaletteMessageResult& last = *state.lastPalette;
    const std::string saw = last.resultByteWritten ? "the byte " + std::to_string(last.resultByte)
                                                   : std::string("the byte left as the host passed it");
    // An unwritten byte is a result of its own. A byte written as 0 fails `unwritten`, and a byte
    // left alone fails a numeric check even if the value it holds happens to be equal.
    if (command.args[0].IsWord("unwritten")) {
        if (last.resultByteWritten)
            Expected("the result byte left as the host passed it", saw);
        return;
    }
    if (!last.resultByteWritten || last.resultByte != command.args[0].number)
        Expected("the result byte " + std::to_string(command.args[0].number), saw);
}

const Bench::WrittenRecord& LatestWritten(Runner::State& state, const std::string& operation) {
    const Bench::Operation which = *Bench::ParseOperation(operation);
    const std::optional<Bench::WrittenRecord>& written = state.host.LastWritten(which);
    if (!written || written->transcriptLine < state.segmentStart)
        Expected("a record passed to " + operation + " since the last action", "none");
    return *written;
}

// Passes when the script does not give `keyword`. Widening to a signed 64-bit value lets fields of
// different integer types share one comparison; a signed field holding -1 matches -1, while an
// unsigned 32-bit field with the same bits is 4294967295.
template <class Value>
void ExpectField(const std::string& what, const Command& command, const char* keyword, Value actual) {
    const Arg* wanted = command.Option(keyword);
    if (wanted != nullptr && static_cast<std::int64_t>(actual) != wanted->number)
        Expected(what + " with " + keyword + " " + std::to_string(wanted->number),
                 std::string(keyword) + " " + std::to_string(static_cast<std::int64_t>(actual)));
}

void ExpectWritten(Runner::State& state, const Command& command) {
    const std::string& operation = command.args[0].text;
    const Bench::WrittenRecord& written = LatestWritten(state, operation);
    const std::string what = "the record passed to " + operation;
    const std::string name = written.name ? Quote(*written.name) : std::string("no name");
    // A record without a name differs from every text, the empty one included, so `name ""` and
    // `no-name` ask for different things.
    if (const Arg* wanted = command.Option("name"); wanted != nullptr && written.name != wanted->text)
        Expected(what + " with the name " + Quote(wanted->text), name);
    if (command.HasOption("no-name") && written.name)
        Expected(what + " with no name", name);
    ExpectField(what, command, "index", written.index);
    ExpectField(what, command, "flags", written.flags);
    // `count` is compared with the record's `typeField`, while `entries` below is the real size of
    // the table. The two are checked separately, so a script can tell when they disagree.
    ExpectField(what, command, "count", written.typeField);
    // Without this test, `entries` would pass unnoticed for a record with no table, because the
    // size is compared only when there is one.
    if (command.HasOption("entries") && !written.table)
        Expected(what + " with a table", "no table");
    if (written.table)
        ExpectField(what, command, "entries", written.table->size());
    // A table with no entries is still a table: it satisfies `entries 0` and fails `no-table`.
    if (command.HasOption("no-table") && written.table)
        Expected(what + " without a table",
                 "a table of " + std::to_string(written.table->size()) + " entries");
}

// A number is used as the index as it stands, without asking whether the project has such a layer;
// only a name is looked up.
API_AttributeIndex LayerIndexOf(Runner::State& state, const Arg& layer) {
    return layer.IsNumber() ? static_cast<API_AttributeIndex>(layer.number)
                            : FindLayer(state.host.GetProject(), layer.text).index;
}

// Returns null both when the record has no table and when the table lacks the layer. If a layer
// occurs twice, the first entry is returned. The pointer leads into the record's own table.
const Bench::WrittenEntry* FindEntry(const Bench::WrittenRecord& written, API_AttributeIndex layer) {
    if (!written.table)
        return nullptr;
    const auto found =
        std::find_if(written.table->begin(), written.table->end(),
                     [layer](const Bench::WrittenEntry& entry) { return entry.layer == layer; });
    return found != written.table->end() ? &*found : nullptr;
}

void ExpectEntry(Runner::State& state, const Command& command) {
    const std::string& operation = command.args[0].text;
    const API_AttributeIndex layer = LayerIndexOf(state, command.args[1]);
    const Bench::WrittenEntry* entry = FindEntry(LatestWritten(state, operation), layer);
    const std::string what = "the entry for layer " + std::to_string(layer) + " passed to " + operation;
    // The entry must exist even when no field option is given, so the bare command is a check for
    // its presence.
    if (entry == nullptr)
        Expected(what, "no such entry");
    ExpectField(what, command, "flags", entry->flags);
    ExpectField(what, command, "filler", entry->filler);
    ExpectField(what, command, "group", entry->intersectionGroup);
}

void ExpectNoEntry(Runner::State& state, const Command& command) {
    const std::string& operation = command.args[0].text;
    const API_AttributeIndex layer = LayerIndexOf(state, command.args[1]);
    // LatestWritten throws if nothing was written since the latest action, so this check needs a
    // record and does not pass merely because the operation never ran. A record without a table
    // does pass.
    if (FindEntry(LatestWritten(state, operation), layer) != nullptr)
        Expected("no entry for layer " + std::to_string(layer) + " passed to " + operation, "one");
}

} // namespace

// The keys are views of string literals, which live as long as the program, so the table may keep
// them without copies.
void AddStateCheckHandlers(HandlerTable& table) {
    table["expect written"] = ExpectWritten;
    table["expect entry"] = ExpectEntry;
    table["expect no-entry"] = ExpectNoEntry;
    table["expect combination"] = ExpectCombination;
    table["expect no-combination"] = ExpectNoCombination;
    table["expect layer"] = ExpectLayer;
    table["expect current"] = ExpectCurrent;
    table["expect menu"] = ExpectMenu;
    table["expect result"] = ExpectResult;
}

} // namespace Script
