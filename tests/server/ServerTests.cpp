// qmr-host serve's JSON API, spoken over HTTP on 127.0.0.1 to a server that runs the real module. The server
// runs on the test's thread, as on the host's user-interface thread; the requests come from another thread,
// as from the page.
#include "ServedOptions.hpp"

#include <Bench/Host.hpp>
#include <Bench/ProjectFile.hpp>
#include <Script/Runner.hpp>
#include <Server/PageServer.hpp>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;

// One reply from the server. A `status` of 0 means that no HTTP reply came at all; `text` then
// holds the reason. A reply that is not JSON, such as a PNG or a saved script, leaves `body` as a
// discarded value, which is neither an object nor holds any field, so read `text` for those.
struct Answer {
    int status = 0;
    json body;        // the reply as JSON, when it is JSON
    std::string text; // the reply as sent

    // `value()` throws on anything but an object, so the type is tested first. A reply that is no
    // JSON object gives "", in which a search for a message finds nothing and the expectation
    // fails with the reply's text.
    std::string Error() const { return body.is_object() ? body.value("error", "") : ""; }
    // An action's reply wraps the state in the field "state" beside "line", while /api/state
    // replies with the state itself; both are read through here. The reference points into this
    // Answer, so copy the result if the Answer is a temporary.
    const json& State() const { return body.contains("state") ? body["state"] : body; }
};

// The page's side: requests to the server, one at a time.
class Page {
public:
    // When the server sends nothing for 20 seconds the request fails and comes back as status 0,
    // so a server that hangs fails the test instead of holding it up.
    explicit Page(int port) : client("127.0.0.1", port) { client.set_read_timeout(20); }

    Answer Get(const std::string& path, const httplib::Headers& headers = {}) {
        return Of(client.Get(path, headers));
    }
    Answer Post(const std::string& path, const std::string& body, const httplib::Headers& headers = {}) {
        return Of(client.Post(path, headers, body, "application/json"));
    }
    // `route` is the part after "/api/", as in "user" or "project/open". A braced list of name and
    // value pairs becomes a JSON object, so {{"menu", 32500}} is sent as {"menu":32500}.
    Answer Act(const std::string& route, const json& body) { return Post("/api/" + route, body.dump()); }

private:
    // Turns both outcomes of a request into an Answer. Parsing is told not to throw, because
    // pictures and scripts come through here too; their bytes stay whole in `text`.
    static Answer Of(const httplib::Result& result) {
        if (!result)
            return Answer{0, json(), "no answer: " + httplib::to_string(result.error())};
        return Answer{result->status, json::parse(result->body, nullptr, false), result->body};
    }

    httplib::Client client;
};

// Serves on this thread while `steps` run on another with a page of their own; then stops the server.
// Returns what Run() returned.
int Serve(Server::ServeOptions options, const std::function<void(Page&)>& steps) {
    // Built before the thread starts, because the page's client asks it for its port.
    Server::PageServer server(std::move(options));
    // A failed ASSERT inside `steps` returns from `steps` only, so Stop() is still reached and
    // Run() can end. The test then goes on after Serve, where whatever `steps` had not yet filled
    // in, such as the script, is still empty.
    std::thread page([&] {
        Page client(server.Port());
        steps(client);
        server.Stop();
    });
    // Keeps this thread until the page's thread calls Stop().
    const int exitCode = server.Run();
    // The thread uses `server` and `steps` by reference, so it has to end before either goes out
    // of scope.
    page.join();
    return exitCode;
}

// Finds a window by its number, or gives null when it is not on screen. The pointer leads into
// `state`, so the Answer or copy that holds the state must outlive it.
const json* Window(const json& state, int id) {
    for (const json& window : state["windows"])
        if (window["id"] == id)
            return &window;
    return nullptr;
}

// The number of the first item with exactly this text, as a click request names it in "item"; 0
// when the window has none.
int ItemNumber(const json& window, const std::string& text) {
    for (const json& item : window["items"])
        if (item["text"] == text)
            return item["number"].get<int>();
    return 0;
}

// Searches the window's lists by the text in the first column and counts rows from 1, as the
// requests do: a match at index 3 gives row 4. 0 means that no list shows the text.
int RowOf(const json& window, const std::string& text) {
    for (const json& item : window["items"]) {
        if (!item.contains("list"))
            continue;
        const json& rows = item["list"]["rows"];
        for (std::size_t row = 0; row < rows.size(); ++row)
            if (rows[row][0] == text)
                return static_cast<int>(row + 1);
    }
    return 0;
}

// Gives a reference into `state`, which must outlive it. An unknown name gives a null value; that
// one is static so that the reference still holds after the return.
const json& Combination(const json& state, const std::string& name) {
    for (const json& combination : state["project"]["combinations"])
        if (combination["name"] == name)
            return combination;
    static const json none;
    return none;
}

// What the combination stores for one layer, or null when it does not list the layer. It is
// returned as a copy, so it may outlive the state it was read from.
json StoredState(const json& combination, const std::string& layer) {
    for (const json& state : combination["states"])
        if (state["layer"] == layer)
            return state;
    return json();
}

// Plays a saved script on a new Host with the same module. Nothing of the served session is
// carried over, so the script alone has to bring about all that its own "expect" lines check.
Script::RunResult Replay(const std::string& script) {
    Bench::Host host;
    Script::Runner runner(host, Script::RunnerOptions{QMR_MODULE_PATH, ".", nullptr});
    Script::ProgramSource source(Script::ParseProgram(script, "session.qmr"));
    return runner.Run(source);
}

// Changes a layer, stores that into another combination from the palette, and checks the reply to
// each step. The script is fetched while the server runs and replayed after it has stopped; it is
// declared outside the lambda so that it outlives the page's thread.
TEST(ServedSession, StoresFromThePaletteAndSavesAScriptThatReplaysToTheSameEnd) {
    std::string script;
    Serve(TestServeOptions(), [&](Page& page) {
        const Answer start = page.Get("/api/state");
        ASSERT_EQ(start.status, 200) << start.text;
        EXPECT_TRUE(start.body["module"]["running"]);
        EXPECT_EQ(start.body["menus"].size(), 3U);
        EXPECT_EQ(start.body["project"]["current"], "Erdgeschoss");
        EXPECT_EQ(Window(start.body, 31000), nullptr) << "the palette starts hidden";

        // Puts the palette on screen and ticks its menu item. "line" in the reply is the step as
        // the script writes it, with the menu's text in place of its number.
        const Answer opened = page.Act("menu", {{"menu", 32500}});
        ASSERT_EQ(opened.status, 200) << opened.text;
        EXPECT_EQ(opened.body["line"], "menu \"Quillmere\"");
        EXPECT_TRUE(opened.State()["menus"][0]["checked"]);
        // Points into `opened`, which therefore has to stay in scope. The row and item numbers
        // below are read from this earlier picture of the palette; they hold as long as the
        // palette's list is not rebuilt in between.
        const json* palette = Window(opened.State(), 31000);
        ASSERT_NE(palette, nullptr);

        // Has to come before the click on "Speichern", because the store takes the layers as they
        // are at that moment. The hidden flag and group 7 are looked for in the stored combination
        // below.
        EXPECT_EQ(page.Act("layer", {{"layer", "Möblierung"}, {"hidden", true}, {"group", 7}}).body["line"],
                  "layer set \"Möblierung\" hidden group 7");
        // The request names a row by number, but the recorded line names it by its text, so the
        // script does not depend on the order of the rows.
        const Answer selected = page.Act(
            "user", {{"action", "select"}, {"window", 31000}, {"row", RowOf(*palette, "Obergeschoss")}});
        EXPECT_EQ(selected.body["line"], "select \"Obergeschoss\"");
        const Answer stored = page.Act(
            "user", {{"action", "click"}, {"window", 31000}, {"item", ItemNumber(*palette, "Speichern")}});
        ASSERT_EQ(stored.status, 200) << stored.text;
        EXPECT_EQ(stored.body["line"], "click \"Speichern\"");
        // The project started with "Erdgeschoss" as current; storing into "Obergeschoss" makes
        // that one current.
        EXPECT_EQ(stored.State()["project"]["current"], "Obergeschoss");
        const json stateOfFurniture = StoredState(Combination(stored.State(), "Obergeschoss"), "Möblierung");
        EXPECT_EQ(stateOfFurniture["hidden"], true);
        EXPECT_EQ(stateOfFurniture["group"], 7);
        // The newest change stands last.
        const json& change = stored.State()["changes"].back();
        EXPECT_EQ(change["combination"], "Obergeschoss");
        EXPECT_NE(change["summary"].get<std::string>().find("Möblierung"), std::string::npos) << change;

        // The page shows each window as the toolkit's picture of it, and can have it as PNG.
        EXPECT_NE((*palette)["svg"].get<std::string>().find("data-window=\"palette 31000\""),
                  std::string::npos);
        const Answer picture = page.Get("/api/picture?window=31000");
        EXPECT_EQ(picture.status, 200);
        // A PNG file starts with the byte 0x89 followed by the letters PNG, so the letters are at
        // positions 1 to 3.
        EXPECT_EQ(picture.text.substr(1, 3), "PNG");

        // The transcript is read on from where the page left it.
        const std::size_t size = stored.State()["transcript"]["size"];
        // Nothing is done between the store and this request, so asking from the old size gives no
        // lines, and "from" repeats the number asked for.
        const Answer later = page.Get("/api/state?from=" + std::to_string(size));
        EXPECT_EQ(later.body["transcript"]["from"], size);
        EXPECT_TRUE(later.body["transcript"]["lines"].empty());

        const Answer saved = page.Get("/api/script");
        ASSERT_EQ(saved.status, 200) << saved.text;
        script = saved.text;
    });
    // The two lines must follow each other directly and start at the margin, as steps outside a
    // modal dialog do.
    EXPECT_NE(script.find("\nselect \"Obergeschoss\"\nclick \"Speichern\"\n"), std::string::npos) << script;
    EXPECT_NE(script.find("expect combination \"Obergeschoss\" layer \"Möblierung\" hidden"),
              std::string::npos)
        << script;
    const Script::RunResult replayed = Replay(script);
    EXPECT_TRUE(replayed.passed) << replayed.failure << "\n" << script;
}

// Opens the name dialog from the palette, tries what is behind it, then answers it twice: with an
// empty name, which brings an alert, and with a name in quotes, which creates the combination. The
// saved script must show this nesting and replay to the same end.
TEST(ServedSession, AModalDialogTakesItsStepsFromRequestsAndBlocksTheRest) {
    std::string script;
    Serve(TestServeOptions(), [&](Page& page) {
        page.Act("menu", {{"menu", 32500}});
        // The reply comes while the dialog is still open: the request does not wait for the dialog
        // to end, and the state says "modal" with the dialog in front.
        const Answer opened = page.Act("user", {{"action", "click"}, {"window", 31000}, {"item", 3}});
        ASSERT_EQ(opened.status, 200) << opened.text;
        EXPECT_TRUE(opened.State()["modal"]);
        EXPECT_EQ(opened.State()["front"]["id"], 31002);

        // The dialog waits in the module, yet the server answers.
        EXPECT_EQ(page.Get("/api/state").status, 200);
        // A menu and the palette behind are both refused with 409, each with its own message. The
        // menu request is looked for again in the saved script, as a "# not done" line.
        const Answer menu = page.Act("menu", {{"menu", 32502}});
        EXPECT_EQ(menu.status, 409);
        EXPECT_EQ(menu.Error(), "the host's menus cannot be used while the module waits in a modal window");
        const Answer behind = page.Act("user", {{"action", "click"}, {"window", 31000}, {"item", 1}});
        EXPECT_EQ(behind.status, 409);
        EXPECT_NE(behind.Error().find("it is behind modal dialog 31002"), std::string::npos)
            << behind.Error();
        // No script can be had while the dialog is open; the same request succeeds below, once it
        // has closed.
        EXPECT_EQ(page.Get("/api/script").status, 409);

        // The empty name makes OK open alert 31015 on top of the dialog, which stays open.
        // Acknowledging the alert leads back to it, so the next "type" reaches the name field
        // again.
        page.Act("user", {{"action", "type"}, {"window", 31002}, {"text", ""}});
        const Answer empty = page.Act("user", {{"action", "click"}, {"window", 31002}, {"item", 1}});
        EXPECT_EQ(empty.body["line"], "click \"OK\"");
        const json* alert = Window(empty.State(), 31015);
        ASSERT_NE(alert, nullptr) << empty.text;
        EXPECT_EQ((*alert)["alert"]["mainText"], "Kein Name eingegeben.");
        EXPECT_EQ(page.Act("user", {{"action", "acknowledge"}}).body["line"], "ok");

        // The quotes in the name test the escaping on the way into the script, which must write it
        // as "Tragwerk \"neu\"" and read it back on replay.
        page.Act("user", {{"action", "type"}, {"window", 31002}, {"text", "Tragwerk \"neu\""}});
        const Answer created = page.Act("user", {{"action", "click"}, {"window", 31002}, {"item", 1}});
        ASSERT_EQ(created.status, 200) << created.text;
        EXPECT_FALSE(created.State()["modal"]);
        EXPECT_EQ(Combination(created.State(), "Tragwerk \"neu\"")["count"], 14);
        EXPECT_TRUE(created.State()["changes"].back()["created"]);
        script = page.Get("/api/script").text;
    });
    // Indentation shows the depth: steps in the dialog have four spaces, and the answer to the
    // alert that the dialog opened has eight.
    EXPECT_NE(
        script.find("\n    type \"\"\n    click \"OK\"\n        ok\n    type \"Tragwerk \\\"neu\\\"\"\n"),
        std::string::npos)
        << script;
    // A step that the host refused is kept as a comment, so the replay passes over it.
    EXPECT_NE(script.find("# not done: menu \"Quillmere...\""), std::string::npos) << script;
    const Script::RunResult replayed = Replay(script);
    EXPECT_TRUE(replayed.passed) << replayed.failure << "\n" << script;
}

// The body of a key press that names no window, so the key goes to the window in front.
json Key(const std::string& key) {
    return {{"action", "key"}, {"key", key}};
}

// The selected row of the window's first list, or -1 when the window has no list, so that a
// missing list is not mistaken for a row.
int SelectedRow(const json& window) {
    for (const json& item : window["items"])
        if (item.contains("list"))
            return item["list"]["selected"].get<int>();
    return -1;
}

// The keys act in the front window as the toolkit handles them, refused where it ignores them, also as the
// steps of a modal dialog; the saved script presses them again.
TEST(ServedSession, KeysActInTheFrontWindowAndAreRefusedWhereTheToolkitIgnoresThem) {
    std::string script;
    Serve(TestServeOptions(), [&](Page& page) {
        page.Act("menu", {{"menu", 32500}});
        // The palette opens with the current combination's row 3 selected, so one press of down
        // gives row 4.
        const Answer down = page.Act("user", Key("down"));
        ASSERT_EQ(down.status, 200) << down.text;
        EXPECT_EQ(down.body["line"], "key down");
        EXPECT_EQ(SelectedRow(*Window(down.State(), 31000)), 4) << "from the current combination's row 3";
        EXPECT_EQ(Window(down.State(), 31000)->at("focus"), 2) << "the list has the focus";

        // Moves to the first row, where up has nowhere to go. The refusal must say so and leave
        // row 1 selected.
        page.Act("user", {{"action", "select"}, {"window", 31000}, {"row", 1}});
        const Answer up = page.Act("user", Key("up"));
        EXPECT_EQ(up.status, 409);
        EXPECT_EQ(up.Error(), "refused: cannot press up in palette 31000 \"Quillmere\": row 1 is the first");
        EXPECT_EQ(SelectedRow(*Window(up.State(), 31000)), 1);
        EXPECT_EQ(
            page.Act("user", Key("enter")).Error(),
            "refused: cannot press enter in palette 31000 \"Quillmere\": a palette has no default button");

        // The name dialog takes its steps from the keys: Enter with no name gives the alert, Escape closes
        // it, Tab moves the focus, and Enter with a name creates the combination.
        const Answer opened = page.Act("user", {{"action", "click"}, {"window", 31000}, {"item", 3}});
        ASSERT_EQ(opened.State()["front"]["id"], 31002) << opened.text;
        EXPECT_EQ(Window(opened.State(), 31002)->at("focus"), 4) << "the name field has the focus";
        // Names the palette although the dialog is in front. The reply carries the recorded line,
        // here with "in 31000", beside the error, so a refused step can be told from its reply
        // too.
        const Answer behind = page.Act("user", {{"action", "key"}, {"key", "down"}, {"window", 31000}});
        EXPECT_EQ(behind.body["line"], "key down in 31000");
        EXPECT_NE(behind.Error().find("cannot press down in palette 31000 \"Quillmere\": it is behind modal "
                                      "dialog 31002"),
                  std::string::npos)
            << behind.text;
        // Enter presses the dialog's default button, so with the name still empty it does what the
        // click on OK does and brings the alert.
        const Answer empty = page.Act("user", Key("enter"));
        ASSERT_NE(Window(empty.State(), 31015), nullptr) << empty.text;
        // Escape goes to the alert, which is now in front, and closes that alone; the dialog still
        // takes the Tab that follows.
        const Answer closed = page.Act("user", Key("escape"));
        EXPECT_EQ(closed.status, 200) << closed.text;
        EXPECT_EQ(Window(closed.State(), 31015), nullptr);
        // With the alert gone, the dialog is the last entry in "windows". The focus moves from the
        // name field, item 4, to item 1.
        EXPECT_EQ(page.Act("user", Key("tab")).State()["windows"].back()["focus"], 1) << "to the OK button";

        // The focus is on the OK button by now, but the request names the dialog, and the text
        // still reaches its name field. Enter then creates the combination.
        page.Act("user", {{"action", "type"}, {"window", 31002}, {"text", "Tragwerk"}});
        const Answer created = page.Act("user", Key("enter"));
        ASSERT_EQ(created.status, 200) << created.text;
        EXPECT_FALSE(created.State()["modal"]);
        EXPECT_EQ(Combination(created.State(), "Tragwerk")["count"], 14);
        script = page.Get("/api/script").text;
    });
    // Row 1 is written by its text, and the refused press is a comment at the same depth as the
    // steps around it.
    EXPECT_NE(script.find("\nkey down\nselect \"Ausführungsplan\"\n# not done: key up (refused: "),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("\nclick \"Neu...\"\n    # not done: key down in 31000 (refused: "),
              std::string::npos)
        << script;
    // "key escape" stands one level deeper than the steps beside it because it answered the alert
    // and not the dialog.
    EXPECT_NE(script.find(
                  "\n    key enter\n        key escape\n    key tab\n    type \"Tragwerk\"\n    key enter\n"),
              std::string::npos)
        << script;
    const Script::RunResult replayed = Replay(script);
    EXPECT_TRUE(replayed.passed) << replayed.failure << "\n" << script;
}

// The mark that a request sends back as "view" to say which picture of the window it was made
// against; "" when the window is not on screen.
std::string ViewOf(const json& state, int id) {
    const json* window = Window(state, id);
    return window != nullptr ? window->at("view").get<std::string>() : "";
}

// Two pages on one session: the one that acted last is behind the other. What it asks of a row, a button or a
// window it shows as it was is refused with 409 and done nowhere; asked again with what is there now, it is
// done. The version the state comes with tells a page that it is behind.
TEST(ServedSession, ARequestMadeAgainstAViewThatIsGoneIsRefusedAndNothingIsDone) {
    Serve(TestServeOptions(), [&](Page& page) {
        // Kept as a copy, so that it goes on showing the session as it was while other requests
        // change it. The rows and views taken from it are what the page that is behind would send.
        const json behind = page.Act("menu", {{"menu", 32500}}).State();
        const json& palette = *Window(behind, 31000);
        const int upper = RowOf(palette, "Obergeschoss");
        const std::uint64_t version = behind["version"];
        EXPECT_EQ(page.Get("/api/version").body["version"], version);

        // The other page creates "Aaa" and lets the palette list it: every row below moves down by one.
        page.Act("user",
                 {{"action", "click"}, {"window", 31000}, {"item", 3}, {"view", ViewOf(behind, 31000)}});
        page.Act("user", {{"action", "type"}, {"window", 31002}, {"text", "Aaa"}});
        page.Act("user", {{"action", "click"}, {"window", 31002}, {"item", 1}});
        const Answer refreshed = page.Act("event", {{"event", "open-project"}});
        EXPECT_GT(page.Get("/api/version").body["version"].get<std::uint64_t>(), version);
        EXPECT_EQ(refreshed.State()["version"], page.Get("/api/version").body["version"]);
        // The checks below need the list to have moved: at `upper` there must now be another row
        // than the one the old page shows.
        ASSERT_EQ(RowOf(*Window(refreshed.State(), 31000), "Obergeschoss"), upper + 1);

        // Sends the old row, text and view together. "stale" marks this refusal apart from the
        // other replies with 409.
        const Answer row = page.Act("user", {{"action", "select"},
                                             {"window", 31000},
                                             {"row", upper},
                                             {"text", "Obergeschoss"},
                                             {"view", ViewOf(behind, 31000)}});
        EXPECT_EQ(row.status, 409);
        EXPECT_TRUE(row.body["stale"]);
        // Without a view, the row's text alone has to show the difference. "Möblierungsplan" stood
        // one row above "Obergeschoss", so after the move by one it is what row `upper` shows.
        const Answer rowOnly = page.Act(
            "user",
            {{"action", "double-click"}, {"window", 31000}, {"row", upper}, {"text", "Obergeschoss"}});
        EXPECT_EQ(rowOnly.Error(), "row " + std::to_string(upper) +
                                       " of palette 31000 \"Quillmere\" shows \"Möblierungsplan\" now, not "
                                       "\"Obergeschoss\" as on the page, so nothing was done");
        // A button has no row text to compare, so here it is the view alone that gives the old
        // page away.
        const Answer button = page.Act(
            "user", {{"action", "click"}, {"window", 31000}, {"item", 1}, {"view", ViewOf(behind, 31000)}});
        EXPECT_EQ(button.Error(),
                  "palette 31000 \"Quillmere\" has changed since the page showed it, so nothing was done");
        // The dialog closed when "Aaa" was created, so this request is refused because its window
        // is missing, whatever view it sends.
        const Answer gone = page.Act("user", {{"action", "close"}, {"window", 31002}, {"view", "0"}});
        EXPECT_EQ(gone.status, 409);
        EXPECT_NE(gone.Error().find("window 31002 is no longer on screen"), std::string::npos) << gone.text;

        const json now = page.Get("/api/state").body;
        EXPECT_EQ(now["project"]["current"], "Aaa") << "the new one, and the double click was not done";
        EXPECT_EQ(now["changes"].size(), 1U) << "only the creation wrote a combination";
        // The same double click, now with the row and view of the fresh state, is carried out.
        // This shows that the refusals came from the old view and not from the action.
        const Answer again = page.Act("user", {{"action", "double-click"},
                                               {"window", 31000},
                                               {"row", upper + 1},
                                               {"text", "Obergeschoss"},
                                               {"view", ViewOf(now, 31000)}});
        EXPECT_EQ(again.status, 200) << again.text;
        EXPECT_EQ(again.State()["project"]["current"], "Obergeschoss");
        // Neither the row that slid into the old place nor a "# not done" line may appear.
        // Requests against an old view leave no trace in the script, unlike steps that the host
        // itself refused.
        const std::string script = page.Get("/api/script").text;
        EXPECT_EQ(script.find("select \"Möblierungsplan\""), std::string::npos) << script;
        EXPECT_EQ(script.find("click \"Möblierungsplan\""), std::string::npos) << script;
        EXPECT_EQ(script.find("# not done"), std::string::npos)
            << "a refused request is no step of the session";
    });
}

// The largest size the toolkit lays out is drawn, in the page's state and as PNG; a larger one is refused
// with the largest.
TEST(ServedSession, ResizesThePaletteToTheLargestSizeAndDrawsIt) {
    Serve(TestServeOptions(), [&](Page& page) {
        page.Act("menu", {{"menu", 32500}});
        // The refusal gives the largest change for the size the palette has now, and the next
        // request uses its 3840 as it stands.
        const Answer beyond =
            page.Act("user", {{"action", "resize"}, {"window", 31000}, {"dh", 32767}, {"dv", 0}});
        EXPECT_EQ(beyond.status, 409);
        EXPECT_NE(beyond.Error().find("(resize 3840 0 at most)"), std::string::npos) << beyond.Error();
        const Answer largest =
            page.Act("user", {{"action", "resize"}, {"window", 31000}, {"dh", 3840}, {"dv", 3750}});
        ASSERT_EQ(largest.status, 200) << largest.text;
        const json& palette = *Window(largest.State(), 31000);
        // The palette starts at 160 by 250: 160 + 3840 and 250 + 3750 both give 4000. The picture
        // is 2 wider and 18 higher than that, hence 4002 by 4018 in the view box.
        EXPECT_EQ(palette["size"], json::parse(R"({"width": 4000, "height": 4000})"));
        EXPECT_NE(palette["svg"].get<std::string>().find("viewBox=\"0 0 4002 4018\""), std::string::npos);
        const Answer picture = page.Get("/api/picture?window=31000");
        EXPECT_EQ(picture.status, 200) << picture.text;
        EXPECT_EQ(picture.text.substr(1, 3), "PNG");
    });
}

// One request and the refusal it must get. `body` is used only when `method` is not "GET", and
// `headers` go out with the request. `error` must not be empty, since an empty text is found in
// any message.
struct BadRequest {
    const char* name;
    const char* method;
    const char* path;
    const char* body;
    httplib::Headers headers;
    int status;
    const char* error; // a part of the message
};

// Sends all the requests to one session, one after the other, so that a request which did change
// something would show in the state read at the end.
TEST(ServedSession, BadRequestsGetClearErrorsAndLeaveTheSessionUnharmed) {
    const std::vector<BadRequest> requests{
        {"not JSON", "POST", "/api/menu", "{bad", {}, 400, "the body is not JSON"},
        {"not an object", "POST", "/api/menu", "[1]", {}, 400, "must be a JSON object"},
        {"missing field", "POST", "/api/menu", "{}", {}, 400, "missing field \"menu\""},
        {"wrong type", "POST", "/api/menu", R"({"menu": "x"})", {}, 400, "expected a whole number"},
        {"unknown field",
         "POST",
         "/api/layer",
         R"({"layer": "Dach", "hiden": true})",
         {},
         400,
         "unknown field \"hiden\""},
        {"no change", "POST", "/api/layer", R"({"layer": "Dach"})", {}, 400, "the request changes nothing"},
        {"unknown event", "POST", "/api/event", R"({"event": "explode"})", {}, 400, "no event \"explode\""},
        {"project not listed", "POST", "/api/project/open", R"({"project": 2})", {}, 400, "from 1 to 1"},
        {"a path instead",
         "POST",
         "/api/project/open",
         R"({"project": "/etc/passwd"})",
         {},
         400,
         "expected a whole number"},
        {"save not allowed", "POST", "/api/project/save", "{}", {}, 403, "start it with --save FILE"},
        {"unknown user action", "POST", "/api/user", R"({"action": "fly"})", {}, 400, "no action \"fly\""},
        {"unknown key",
         "POST",
         "/api/user",
         R"({"action": "key", "key": "space"})",
         {},
         400,
         "no key \"space\""},
        {"key without a key", "POST", "/api/user", R"({"action": "key"})", {}, 400, "missing field \"key\""},
        {"key in no window",
         "POST",
         "/api/user",
         R"({"action": "key", "key": "tab", "window": 0})",
         {},
         400,
         "field \"window\": expected a whole number from 1"},
        {"unknown action route", "POST", "/api/load", R"({"file": "x.apx"})", {}, 404, "no such action"},
        {"unknown route", "GET", "/api/nothing", "", {}, 404, "no such route: GET /api/nothing"},
        {"bad transcript line", "GET", "/api/state?from=x", "", {}, 400, "parameter \"from\""},
        {"picture of no window", "GET", "/api/picture?window=x", "", {}, 400, "parameter \"window\""},
        {"picture of a window not on screen",
         "GET",
         "/api/picture?window=31000",
         "",
         {},
         404,
         "no window 31000 is on screen"},
        {"another host",
         "GET",
         "/api/state",
         "",
         {{"Host", "attacker.example"}},
         403,
         "is not this server's address"},
        {"another origin",
         "POST",
         "/api/menu",
         R"({"menu": 32500})",
         {{"Origin", "http://attacker.example"}},
         403,
         "is not this server's page"},
    };
    Serve(TestServeOptions(), [&](Page& page) {
        for (const BadRequest& request : requests) {
            SCOPED_TRACE(request.name);
            // Compared as std::string, because == on two `const char*` would compare addresses and
            // not the text.
            const Answer answer = std::string(request.method) == "GET"
                                      ? page.Get(request.path, request.headers)
                                      : page.Post(request.path, request.body, request.headers);
            EXPECT_EQ(answer.status, request.status) << answer.text;
            EXPECT_NE(answer.Error().find(request.error), std::string::npos) << answer.text;
        }
        // The request with the foreign Origin asked for menu 32500, which ticks its item when it
        // is done. The unticked item and the count of two steps show that neither it nor any other
        // request was played.
        const Answer after = page.Get("/api/state");
        EXPECT_TRUE(after.body["module"]["running"]);
        EXPECT_EQ(after.body["steps"], 2) << "only the start: load and the opening event";
        EXPECT_FALSE(after.body["menus"][0]["checked"]);

        // A request the bench itself refuses is played, fails, and is kept out of a replay.
        const Answer missing = page.Act("layer", {{"layer", "Keller"}, {"hidden", true}});
        // This body is well formed, so it gets past the checks that answer 400. It is the project
        // that has no layer "Keller", which gives 409 instead.
        EXPECT_EQ(missing.status, 409);
        EXPECT_NE(missing.Error().find("Keller"), std::string::npos) << missing.text;
        EXPECT_EQ(page.Act("menu", {{"menu", 32500}}).status, 200);
    });
}

// Makes a new folder for one test, which removes it when done. The seed is the same throughout a
// run, so it is the clock's tick count that keeps two calls apart.
std::filesystem::path TemporaryFolder() {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("qmr-server-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Opens the second of two listed projects, locks a layer and saves, then loads the saved file
// directly to see that the change is in it.
TEST(ServedSession, OpensProjectsFromTheCommandLineListAndSavesOnlyWhereItSays) {
    const std::filesystem::path folder = TemporaryFolder();
    const std::filesystem::path small = folder / "small.json";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the server can read it.
    std::ofstream(small) << R"({"layers": [{"name": "Wände"}, {"name": "Dach", "flags": ["hidden"]}],
        "combinations": [{"name": "Alles", "states": [{"layer": "Wände"}, {"layer": "Dach"}]}]})";
    Server::ServeOptions options = TestServeOptions();
    // The order here gives the numbers that requests use: office.json is 1 and small.json is 2.
    // The page is shown these numbers and the bare file names, not the folders.
    options.projects = {std::filesystem::path(QMR_SOURCE_DIR) / "examples/office.json", small};
    // Naming a file here is what allows "project/save"; without it the same request is refused
    // with 403.
    options.saveTo = folder / "saved.json";
    Serve(options, [&](Page& page) {
        const Answer start = page.Get("/api/state");
        EXPECT_EQ(
            start.body["projectFiles"],
            json::parse(R"([{"number": 1, "name": "office.json"}, {"number": 2, "name": "small.json"}])"));
        EXPECT_EQ(start.text.find(folder.string()), std::string::npos) << "no path reaches the page";

        const Answer opened = page.Act("project/open", {{"project", 2}});
        ASSERT_EQ(opened.status, 200) << opened.text;
        EXPECT_EQ(opened.State()["project"]["layers"].size(), 2U);
        page.Act("layer", {{"layer", "Wände"}, {"locked", true}});
        // The body has to be an object even when it has no fields; a default json value would be
        // sent as null.
        EXPECT_EQ(page.Act("project/save", json::object()).status, 200);
    });
    const Bench::Project saved = Bench::LoadProjectFile(folder / "saved.json");
    ASSERT_EQ(saved.Layers().size(), 2U);
    // Masked, so that other flags on the layer make no difference.
    EXPECT_EQ(saved.Layers()[0].flags & API_LayerFlag_Locked, API_LayerFlag_Locked);
    std::filesystem::remove_all(folder);
}

// The steps end with dialog 31001 open, so Stop() comes while the module still waits in it. The
// transcript must show that the dialog ended for want of a further user action, that ReleaseAddOn
// returned 0 and that the module was unloaded.
TEST(ServedSession, StopsWhileADialogWaitsAndUnloadsTheModule) {
    std::ostringstream transcript;
    Server::ServeOptions options = TestServeOptions();
    // The server writes through this pointer, so the stream is declared first and is read only
    // after Serve has returned.
    options.transcript = &transcript;
    Serve(options, [](Page& page) { EXPECT_TRUE(page.Act("menu", {{"menu", 32502}}).State()["modal"]); });
    EXPECT_NE(transcript.str().find("modal dialog 31001 \"Quillmere\" still open: no user action left"),
              std::string::npos);
    EXPECT_NE(transcript.str().find("ret   ReleaseAddOn -> 0"), std::string::npos);
    EXPECT_NE(transcript.str().find("note  module unloaded"), std::string::npos);
}

} // namespace
