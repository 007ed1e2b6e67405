/*
 * Builds the JSON object that shows the page the host's present state. StateJson gathers it from
 * the page context, the DG driver and the window and change helpers, with one small function for
 * most parts. Everything is read afresh on each call and nothing is kept between calls. Only the
 * transcript is sent in part, from the line the caller names. LayerStateJson gives live layers and
 * the states stored in combinations the same shape, so that the two can be compared field by
 * field.
 */
#include "StateJson.hpp"

#include "ChangeSummaries.hpp"
#include "WindowJson.hpp"

#include <Bench/Events.hpp>
#include <DG/Driver.hpp>

namespace Server {

namespace {

using nlohmann::json;

std::string Utf8(const GS::UniString& text) {
    return text.ToUtf8();
}

// `running` is true in the Running phase alone; `phase` gives the name of whichever phase it is,
// so the two always agree.
json ModuleJson(const Bench::Host& host) {
    return {{"loaded", host.IsLoaded()},
            {"running", host.GetPhase() == Bench::Phase::Running},
            {"phase", Bench::PhaseName(host.GetPhase())},
            {"name", host.Description().name}};
}

json MenusJson(const Bench::Host& host) {
    // Starting from an array, not a default json, makes an empty list come out as [] and not as
    // null. The other lists here do the same.
    json menus = json::array();
    for (const Bench::Menu& menu : host.Menus())
        menus.push_back({{"id", menu.resourceId},
                         {"text", menu.text},
                         {"place", Bench::PlacementName(menu.placement)},
                         {"flags", menu.itemFlags},
                         {"checked", (menu.itemFlags & API_MenuItemChecked) != 0}});
    return menus;
}

// The shared layer fields come first, then the index and name that only a live layer adds.
json LayersJson(const Bench::Project& project) {
    json layers = json::array();
    for (const Bench::Layer& layer : project.Layers()) {
        json each = LayerStateJson(layer.flags, layer.intersectionGroup);
        each["index"] = layer.index;
        each["name"] = Utf8(layer.name);
        layers.push_back(each);
    }
    return layers;
}

// A stored state knows its layer by index only, so the name is looked up in the project as it is
// now.
json StoredStatesJson(const Bench::Project& project, const Bench::LayerCombination& combination) {
    json states = json::array();
    for (const Bench::LayerState& state : combination.states) {
        json each = LayerStateJson(state.stat.flags, state.stat.intersectionGroup);
        const Bench::Layer* layer = project.FindLayer(state.layer);
        // A combination may hold a state whose layer the project does not find; index 7 then shows
        // as "layer 7", and the entry is kept.
        each["layer"] = layer != nullptr ? Utf8(layer->name) : "layer " + std::to_string(state.layer);
        each["index"] = state.layer;
        states.push_back(each);
    }
    return states;
}

// `current` is worked out by comparing indexes, so no combination is marked when the project's
// current index matches none. `count` is the combination's own layerCount, not the length of
// `states`.
json CombinationsJson(const Bench::Project& project) {
    json combinations = json::array();
    for (const Bench::LayerCombination& combination : project.Combinations())
        combinations.push_back({{"index", combination.index},
                                {"name", Utf8(combination.name)},
                                {"count", combination.layerCount},
                                {"reserved", combination.reserved},
                                {"current", combination.index == project.CurrentCombination()},
                                {"states", StoredStatesJson(project, combination)}});
    return combinations;
}

json ProjectJson(const Bench::Project& project) {
    const Bench::LayerCombination* current = project.FindCombination(project.CurrentCombination());
    // Both arms are made json, since a string and a null have no common type for the conditional.
    // The page gets null when no combination is current.
    return {{"shared", project.IsShared()},
            {"current", current != nullptr ? json(Utf8(current->name)) : json(nullptr)},
            {"layers", LayersJson(project)},
            {"combinations", CombinationsJson(project)}};
}

// The files by number and name only: the page never sees or sends a path.
json ProjectFilesJson(const ServeOptions& options) {
    // Numbers start at 1, as the project/open request counts them: projects[1] is sent as number
    // 2. With no files given, the list holds the one entry "sample" as number 1.
    json files = json::array();
    if (options.projects.empty())
        files.push_back({{"number", 1}, {"name", "sample"}});
    for (std::size_t i = 0; i < options.projects.size(); ++i)
        files.push_back({{"number", i + 1}, {"name", options.projects[i].filename().string()}});
    return files;
}

json EventsJson() {
    json events = json::array();
    for (const Bench::NamedProjectEvent& event : Bench::NamedProjectEvents())
        events.push_back({{"name", event.name}, {"value", event.value}, {"meaning", event.meaning}});
    return events;
}

json TranscriptJson(const Bench::Transcript& transcript, std::size_t from) {
    json lines = json::array();
    const std::vector<Bench::Line>& all = transcript.Lines();
    for (std::size_t i = std::min(from, all.size()); i < all.size(); ++i)
        lines.push_back({{"kind", Bench::LineKindLabel(all[i].kind)}, {"text", all[i].text}});
    return {{"from", std::min(from, all.size())}, {"size", all.size()}, {"lines", lines}};
}

// The combination's name goes out twice, plain and as Bench::Quoted writes it, so the page need
// not do the quoting itself.
json ChangesJson(const Bench::Transcript& transcript) {
    json changes = json::array();
    for (const ChangeSummary& change : ChangeSummaries(transcript))
        changes.push_back({{"line", change.line},
                           {"created", change.created},
                           {"combination", change.combination},
                           {"quoted", Bench::Quoted(change.combination)},
                           {"summary", change.summary}});
    return changes;
}

// Null when no window is in front; the kind, id and title are asked for only once the window is
// known to exist.
json FrontJson() {
    const DG::Driver::WindowRef front = DG::Driver::WindowRef::Front();
    if (!front.Exists())
        return nullptr;
    return {{"kind", DG::Driver::KindName(front.Kind())}, {"id", front.Id()}, {"title", front.Title()}};
}

} // namespace

// The three booleans are single bits picked out of `flags`. The whole value is sent too, so bits
// without a field of their own are not lost.
json LayerStateJson(UInt32 flags, Int32 group) {
    return {{"hidden", (flags & API_LayerFlag_Hidden) != 0},
            {"locked", (flags & API_LayerFlag_Locked) != 0},
            {"wireframe", (flags & API_LayerFlag_Wireframe) != 0},
            {"group", group},
            {"flags", flags}};
}

// `transcriptFrom` limits the transcript lines alone; `changes` is still drawn from the whole
// transcript. For saving, the page learns only whether a file was given, not which one.
json StateJson(const PageContext& context, std::size_t transcriptFrom) {
    const Bench::Host& host = context.host;
    return {{"version", context.queue.Changes()},
            {"module", ModuleJson(host)},
            {"menus", MenusJson(host)},
            {"project", ProjectJson(host.GetProject())},
            {"projectFiles", ProjectFilesJson(context.options)},
            {"canSaveProject", context.options.saveTo.has_value()},
            {"events", EventsJson()},
            {"modal", ModalDepth() > 0},
            {"front", FrontJson()},
            {"windows", WindowsJson()},
            {"steps", context.script.Size()},
            {"changes", ChangesJson(host.GetTranscript())},
            {"transcript", TranscriptJson(host.GetTranscript(), transcriptFrom)}};
}

} // namespace Server
