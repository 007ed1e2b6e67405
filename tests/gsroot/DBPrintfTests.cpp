/*
 * Checks how DBPrintf formats text and hands it to the current debug log sink. The fixture
 * installs a sink that appends to its own log, and TearDown puts the default back even when a test
 * has installed another. The tests cover long and empty text, the default sink, calls from several
 * threads, and a sink that logs while it is being called.
 */
#include <GSRoot/DBPrintf.hpp>
#include <GSRoot/HostSide.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct CollectedLog {
    std::vector<std::string> texts;

    // Static, so that it can serve as a plain callback; the log to append to arrives through
    // userData.
    static void Sink(const char* text, void* userData) {
        static_cast<CollectedLog*>(userData)->texts.push_back(text);
    }
};

// Installs a collecting sink for one test and restores the default afterwards.
class DBPrintfTest : public ::testing::Test {
protected:
    // The sink keeps a pointer to the log member, which is valid because TearDown runs before the
    // fixture is destroyed.
    void SetUp() override { GS::SetDebugLogSink(CollectedLog::Sink, &log); }
    void TearDown() override { GS::SetDebugLogSink(nullptr, nullptr); }

    CollectedLog log;
};

TEST_F(DBPrintfTest, FormatsAndReachesTheInstalledSink) {
    DBPrintf("QMR: Initialize() %s failed with error: %d\n", "ACAPI_RegisterModelessWindow", -2130312910);
    const std::string longName(5000, 'x');
    DBPrintf("[%s]", longName.c_str());
    DBPrintf("%s", "");
    ASSERT_EQ(log.texts.size(), 3u);
    EXPECT_EQ(log.texts[0],
              "QMR: Initialize() ACAPI_RegisterModelessWindow failed with error: -2130312910\n");
    EXPECT_EQ(log.texts[1], "[" + longName + "]"); // whole, past any fixed buffer
    EXPECT_EQ(log.texts[2], "");
}

TEST_F(DBPrintfTest, DefaultSinkWritesToStandardErrorOnceRestored) {
    GS::SetDebugLogSink(nullptr, nullptr);
    ::testing::internal::CaptureStderr();
    DBPrintf("QMR: %s\n", "stderr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "QMR: stderr\n");
    EXPECT_TRUE(log.texts.empty()); // the replaced sink is not called again
}

TEST_F(DBPrintfTest, ConcurrentLinesArriveWholeAndOneAtATime) {
    constexpr int threadCount = 8;
    constexpr int linesEach = 200;
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int t = 0; t < threadCount; ++t) {
        // Captures t by value, since the loop changes it while earlier threads are still running.
        threads.emplace_back([t] {
            for (int i = 0; i < linesEach; ++i) {
                DBPrintf("thread %d line %d\n", t, i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The sink appends without a lock of its own: calls that overlapped would lose or tear lines.
    ASSERT_EQ(log.texts.size(), static_cast<std::size_t>(threadCount * linesEach));
    // Searching from position 0 matches only at the start of the text. That check also rules out
    // an empty string before back() is called.
    for (const std::string& text : log.texts) {
        ASSERT_EQ(text.rfind("thread ", 0), 0u) << text;
        ASSERT_EQ(text.back(), '\n');
    }
}

TEST_F(DBPrintfTest, SinkMayLogItself) {
    struct Echo {
        std::vector<std::string> texts;
        static void Sink(const char* text, void* userData) {
            auto* echo = static_cast<Echo*>(userData);
            echo->texts.push_back(text);
            // Only the first call logs again. "1" arrives, the nested call delivers "echo of 1",
            // and the size is then 2, so the recursion stops. The nested call must also get
            // through whatever keeps calls from overlapping.
            if (echo->texts.size() == 1) {
                DBPrintf("echo of %s", text);
            }
        }
    };
    Echo echo;
    GS::SetDebugLogSink(Echo::Sink, &echo);
    DBPrintf("%d", 1);
    ASSERT_EQ(echo.texts.size(), 2u);
    EXPECT_EQ(echo.texts[1], "echo of 1");
}

} // namespace
