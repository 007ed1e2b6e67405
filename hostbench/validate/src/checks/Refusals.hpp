// Registrations the host refuses while the module registers and initialises itself (a menu registered twice,
// a handler for a menu it never registered, a modeless window whose reference id is taken), and whether the
// module told anyone: an entry point that meets a refusal must report it, by returning a code other than 0
// or by a line in the host's debug log that gives the refused code.
#pragma once

#include <Bench/Host.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Validate {

class RefusalWatch : public Bench::TranscriptListener {
public:
    // Listens to `host`'s transcript until it goes; the host traces its service calls.
    explicit RefusalWatch(Bench::Host& host);
    ~RefusalWatch() override;
    RefusalWatch(const RefusalWatch&) = delete;
    RefusalWatch& operator=(const RefusalWatch&) = delete;

    void LineAdded(const Bench::Line& line) override;

    // The entry point `entryPoint`, called since the last question, returned `code`: the first refusal it
    // met and did not report, in words ("RegisterInterface returned 0 after the host refused
    // ACAPI_Register_Menu(menu 32500, ...) with 0x81060002 = ..., and wrote nothing of it to the debug
    // log"). Nothing when it returned a code other than 0, met no refusal or logged each.
    std::optional<std::string> Unreported(const char* entryPoint, GSErrCode code);

private:
    struct Refusal {
        std::string call; // "ACAPI_Register_Menu(menu 32500, prompt 0, placement 12, flags 0)"
        GSErrCode code = 0;
        bool logged = false; // a later log line of the same entry point gives the code
    };

    Bench::Host& host;
    std::vector<Refusal> refusals;
};

// The service call and its result in a "host" line of the transcript: "HostRegisterMenu(...) -> 0x81060002
// = ..." gives the call's text up to its arguments' end and the code. Nothing for any other line.
std::optional<std::pair<std::string, GSErrCode>> ServiceResult(const std::string& line);

} // namespace Validate
