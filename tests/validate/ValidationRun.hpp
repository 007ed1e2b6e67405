// What the validator's tests share: a validation run on a module with the settings every test uses, and a
// report in words for a failure message.
#pragma once

#include <Validate/Catalog.hpp>
#include <Validate/Validator.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ValidateTests {

class Silent : public Validate::Progress {
public:
    void Started(const Validate::CheckDefinition&) override {}
    void Ended(const Validate::CheckResult&, std::size_t, std::size_t) override {}
};

inline Validate::RunOptions Options(const std::string& module, int level) {
    Validate::RunOptions options;
    options.settings.module = module;
    options.settings.level = level;
    options.settings.seed = 20261218;
    options.settings.steps = 60;
    // Long enough for a loaded machine of two cores under AddressSanitizer, short enough for the hanging
    // fixtures to cost little.
    options.settings.unitLimit = std::chrono::milliseconds(8000);
    options.settings.replayDirectory = testing::TempDir();
    options.settings.program = VALIDATE_PROGRAM;
    options.jobs = 4;
    return options;
}

// Every check of the level, or only `only`.
inline Validate::Report Validated(const std::string& module, int level,
                                  const std::vector<std::string>& only = {}) {
    Silent silent;
    const Validate::RunOptions options = [&] {
        Validate::RunOptions given = Options(module, level);
        given.only = only;
        return given;
    }();
    return Validate::RunValidation(options, Validate::SelectChecks(level, only), silent);
}

inline std::string Fixture(const std::string& name) {
    return std::string(VALIDATE_FIXTURE_DIR) + "/validate-fixture-" + name + ".apx";
}

inline std::string Describe(const Validate::Report& report) {
    std::string text;
    for (const Validate::CheckResult& check : report.checks)
        text += "  " + check.name + ": " + Validate::VerdictName(check.outcome.verdict) + ": " +
                check.outcome.detail + "\n";
    return text;
}

// Whether this build runs under AddressSanitizer, as the fixtures then do.
inline bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
    return __has_feature(address_sanitizer);
#else
    return false;
#endif
}

// Whether one of `lines` holds `part`.
inline bool Holds(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

inline const Validate::CheckResult* Result(const Validate::Report& report, const std::string& check) {
    for (const Validate::CheckResult& each : report.checks)
        if (each.name == check)
            return &each;
    return nullptr;
}

} // namespace ValidateTests
