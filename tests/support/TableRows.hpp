// Rows of the table tests, each picked by its name. A table test names each row in a scoped trace, so that
// every failure says which row it came from, and asks Selected before running it:
//
//     for (const Case& c : cases) {
//         SCOPED_TRACE(c.name);
//         if (!TableRows::Selected(c.name))
//             continue;
//         ...
//
// The environment variable QMR_ROW runs only the row of exactly that name, so that a failing row can be
// rerun alone, together with a filter that picks its test:
//
//     QMR_ROW='write fails' build/dev/bin/addon_tests --gtest_filter='AddOnStore.*'
//     QMR_ROW='write fails' ctest --preset dev -R 'addon.AddOnStore.Returns'
//
// A QMR_ROW that no test ran a row of fails the run, so that a mistyped name cannot pass for a green row.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace TableRows {

namespace detail {

inline const char* Wanted() {
    const char* wanted = std::getenv("QMR_ROW");
    return wanted != nullptr && *wanted != '\0' ? wanted : nullptr;
}

inline bool& AnySelected() {
    static bool any = false;
    return any;
}

class WantedRowRan : public testing::Environment {
public:
    void TearDown() override {
        if (Wanted() != nullptr && !AnySelected())
            ADD_FAILURE() << "QMR_ROW=\"" << Wanted() << "\" names no row of the tests that ran";
    }
};

inline const bool checkRegistered = (testing::AddGlobalTestEnvironment(new WantedRowRan), true);

} // namespace detail

// Whether the row of this name is to run: every row, unless QMR_ROW names one.
inline bool Selected(std::string_view name) {
    const char* wanted = detail::Wanted();
    if (wanted != nullptr && name != wanted)
        return false;
    detail::AnySelected() = true;
    return true;
}

inline bool Selected(const std::string& name) {
    return Selected(std::string_view(name));
}

inline bool Selected(const char* name) {
    return Selected(std::string_view(name));
}

} // namespace TableRows
