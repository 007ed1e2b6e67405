// The transcript: everything observable, one line each, in words a person reads and a test can match.
//
//   call  MenuCommandHandler(menu 32502 "Quillmere...", item 1)      the host calls into the module
//   host  HostGetAttribute(type 6, index 3, name yes) -> 0 "Erdgeschoss" count 14   the module calls a
//   service host    3 of 14 layers change: Möblierung shown → hidden          what that call changed ret
//   MenuCommandHandler -> 0                                     the call into the module returned log   QMR:
//   RegisterInterface() ACAPI_Register_Menu PALETTE failed with err: -5 menu  "Quillmere" flags 2 alert 31021
//   title "Quillmere - Fehler" main "…" detail "Fehler Code: -5" buttons "OK" win   opened modal 31001
//   "Quillmere" 170x280 fault HostModifyAttribute fails with 0x81060132 = -2130312910 (APIERR_NOTRESERVED) on
//   its next call check violation: HostGetAttribute called inside Initialize (allowed only while running)
//   fail  modal dialog 31001 "Quillmere" still open: no user action left
//   note  project opened: 14 layers, 6 layer combinations, current "Erdgeschoss"
//   user  click "Speichern" in modal 31001                           (written by the script layer)
// Narration lines (the demo's story) have no label.
//
// Threads: the host's user-interface thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Bench {

enum class LineKind {
    Call,      // "call": the host calls an entry point, handler or callback of the module
    Return,    // "ret":  that call returned
    Service,   // "host": the module called a service (and what it changed, indented)
    Log,       // "log":  the module wrote to the debug log
    Menu,      // "menu": a menu item's flags changed
    Alert,     // "alert": an alert box came up or was acknowledged, or a missing alert was asked for
    Window,    // "win":  a window opened, closed, was shown or hidden, or failed to load
    Fault,     // "fault": a fault was armed or hit
    Check,     // "check": a misbehaviour of the module
    Failure,   // "fail": the toolkit reports a failure (a modal left open, an escaped exception)
    Note,      // "note": the host's own doings (project opened, module loaded, event not subscribed)
    User,      // "user": a user action (the script layer writes these)
    Narration, // no label: a story line
};

// The label ("call", "host", ...); "" for narration.
const char* LineKindLabel(LineKind kind);

struct Line {
    LineKind kind;
    std::string text;

    // The label padded to six columns, then the text: "host  HostGetAttribute(...) -> 0".
    std::string Format() const;
};

// Hears every line as it is added. Must not throw.
class TranscriptListener {
public:
    virtual ~TranscriptListener() = default;
    virtual void LineAdded(const Line& line) = 0;
};

class Transcript {
public:
    void Add(LineKind kind, std::string text);

    const std::vector<Line>& Lines() const { return lines; }
    std::size_t Size() const { return lines.size(); }
    // Every line formatted, each ending in "\n".
    std::string Text() const;
    // Whether a line of `kind` at or after `from` contains `part`.
    bool Contains(LineKind kind, const std::string& part, std::size_t from = 0) const;
    void Clear() { lines.clear(); }

    // Not owned; a listener removes itself before it goes away.
    void AddListener(TranscriptListener* listener);
    void RemoveListener(TranscriptListener* listener);

private:
    std::vector<Line> lines;
    std::vector<TranscriptListener*> listeners;
};

// A text in double quotes, with line breaks, tabs, quotes and backslashes escaped: "A\n\"B\"".
std::string Quoted(const std::string& text);

} // namespace Bench
