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
// Held lines: by default the transcript holds every line, so that a test can read back what happened. A long
// session (the command line's, which writes each line out as it comes) tells it which lines no check can
// still ask for (ForgetBefore), and the transcript lets them go: a session of any length then holds only
// the lines of the action under way. Lines keep their numbers (positions) either way: Size() counts every
// line added.
//
// Threads: the host's user-interface thread only.
#pragma once

#include <Bench/Quoted.hpp>

#include <cstddef>
#include <span>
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

// Hears every line as it is added. Must not throw. The line is valid during the call only, and only until
// the listener adds a line itself.
class TranscriptListener {
public:
    virtual ~TranscriptListener() = default;
    virtual void LineAdded(const Line& line) = 0;
};

class Transcript {
public:
    // Every listener hears the line before Add returns.
    void Add(LineKind kind, std::string text);

    // The lines held, oldest first: the first is line FirstHeld(), so Lines()[n] is line n until lines
    // are forgotten.
    const std::vector<Line>& Lines() const { return lines; }
    // Every line added so far: the position the next line gets.
    std::size_t Size() const { return first + lines.size(); }
    // The position of the oldest line still held.
    std::size_t FirstHeld() const { return first; }
    // The lines held from `position` on (from the oldest held when that is later).
    std::span<const Line> Since(std::size_t position) const;
    // Every line held, formatted, each ending in "\n".
    std::string Text() const;
    // Whether a line of `kind` at or after `from` contains `part`.
    bool Contains(LineKind kind, const std::string& part, std::size_t from = 0) const;
    // Holds no line and starts counting again from 0.
    void Clear();

    // No one will ask for the lines before `position` again: the transcript may let them go. It does so a
    // batch at a time, when they are at least as many as the lines it still needs.
    void ForgetBefore(std::size_t position);

    // Not owned; a listener removes itself before it goes away. One may add or remove listeners, itself
    // among them, while it hears a line: one added then hears from the next line on.
    void AddListener(TranscriptListener* listener);
    void RemoveListener(TranscriptListener* listener);

private:
    std::vector<Line> lines;
    std::size_t first = 0;                      // the position of lines[0]
    std::size_t forgotten = 0;                  // lines before this position need not be held
    std::vector<TranscriptListener*> listeners; // null where one was removed while lines were heard
    int hearing = 0;                            // Add calls under way
};

} // namespace Bench
