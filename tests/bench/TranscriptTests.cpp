// The transcript's lines keep their positions when a long session lets the old ones go, and its listeners may
// come and go while they hear a line.
#include <Bench/Transcript.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Bench;

namespace {

// Copies the texts out of a span of lines, so that a whole range can be compared with a list of
// plain strings.
std::vector<std::string> Texts(std::span<const Line> lines) {
    std::vector<std::string> texts;
    for (const Line& line : lines)
        texts.push_back(line.text);
    return texts;
}

// The range is half-open: 0 to 10 adds "0" up to "9". As the tests start from an empty transcript
// and number on without gaps, the text of each line equals its position, so an expected "8" also
// says which position was read.
void AddNumbered(Transcript& transcript, int from, int to) {
    for (int n = from; n < to; ++n)
        transcript.Add(LineKind::Note, std::to_string(n));
}

} // namespace

TEST(Transcript, TheLinesStillHeldKeepTheirPositions) {
    Transcript transcript;
    AddNumbered(transcript, 0, 10);
    transcript.ForgetBefore(4);
    // Only six lines are held now, yet 8 must still mean the ninth line ever added and not an
    // index into those six.
    EXPECT_EQ(Texts(transcript.Since(8)), (std::vector<std::string>{"8", "9"}));
    transcript.ForgetBefore(6);
    EXPECT_EQ(transcript.FirstHeld(), 6u);
    // Size counts the forgotten lines too: ten were added and four are still held.
    EXPECT_EQ(transcript.Size(), 10u);
    // A start before the first held line yields what is left from position 6 on.
    EXPECT_EQ(Texts(transcript.Since(0)), (std::vector<std::string>{"6", "7", "8", "9"}));
    // The last argument is the position the search starts from. Starting at 2, already forgotten,
    // still finds "7"; starting at 8 leaves it out.
    EXPECT_TRUE(transcript.Contains(LineKind::Note, "7", 2));
    EXPECT_FALSE(transcript.Contains(LineKind::Note, "7", 8));
    transcript.ForgetBefore(3); // never taken back
    AddNumbered(transcript, 10, 12);
    // Size is one past the last position, here 12, and gives an empty span.
    EXPECT_EQ(transcript.Since(transcript.Size()).size(), 0u);
    EXPECT_EQ(Texts(transcript.Since(11)), (std::vector<std::string>{"11"}));
}

TEST(Transcript, HoldsOnlyTheLinesStillNeededHoweverManyAreAdded) {
    Transcript transcript;
    for (int n = 0; n < 100000; ++n) {
        // Lets go of all lines so far before the next one is added, so just one line is needed
        // after each round. The count held must stay within the bound below while the positions
        // run on to 99999.
        transcript.ForgetBefore(transcript.Size());
        AddNumbered(transcript, n, n + 1);
    }
    EXPECT_EQ(transcript.Size(), 100000u);
    EXPECT_LE(transcript.Lines().size(), 2u);
    EXPECT_EQ(Texts(transcript.Since(99999)), (std::vector<std::string>{"99999"}));
}

namespace {

// Removes itself and another listener, and adds a third, while it hears a line.
struct Rearranging : TranscriptListener {
    // The three pointers must be set before a line is added, since LineAdded uses the transcript
    // without a null check.
    Transcript* transcript = nullptr;
    TranscriptListener* removed = nullptr;
    TranscriptListener* added = nullptr;
    std::vector<std::string> heard;

    void LineAdded(const Line& line) override {
        heard.push_back(line.text);
        // The listener removes itself while the transcript is still calling it, so the transcript
        // has to cope with its list changing in the middle of a round.
        transcript->RemoveListener(this);
        transcript->RemoveListener(removed);
        transcript->AddListener(added);
    }
};

struct Hearing : TranscriptListener {
    std::vector<std::string> heard;
    void LineAdded(const Line& line) override { heard.push_back(line.text); }
};

} // namespace

TEST(Transcript, ListenersMayComeAndGoWhileALineIsHeard) {
    Transcript transcript;
    Rearranging first;
    Hearing second;
    Hearing third;
    first.transcript = &transcript;
    first.removed = &second;
    first.added = &third;
    transcript.AddListener(&first);
    transcript.AddListener(&second);
    // Line "0" reaches the first listener, which removes itself and the second and adds the third.
    // Line "1" then reaches the third alone.
    AddNumbered(transcript, 0, 2);
    EXPECT_EQ(first.heard, (std::vector<std::string>{"0"}));
    EXPECT_TRUE(second.heard.empty()) << "removed before its turn";
    EXPECT_EQ(third.heard, (std::vector<std::string>{"1"})) << "added: hears from the next line on";
}
