// Modal dialogs: Invoke runs on the user's actions from the step source; close requests are handled after
// the notification that posted them, and the observers may refuse them; a dialog never waits forever.
#include "DGTestSupport.hpp"

#include <TestNames.hpp>
#include <stdexcept>

namespace DGTest {
namespace {

using DG::Driver::WindowRef;
using Log = std::vector<std::string>;

class DGModal : public ToolkitTest {
protected:
    static WindowRef Front() { return WindowRef::Front(); }
};

// One row of the table: the user's actions, one per step, and the handler's answers, one per close
// request. The two lists run separately, so a case needs no answer for an action that posts no
// request or for a request that is simply granted.
struct CloseCase {
    const char* name;
    std::vector<std::function<void()>> actions;
    std::vector<bool> answers; // what the close handler answers, in turn; true when it runs out
    DG::ModalDialog::ModalResponse response;
    Log log;
};

// The actions look up Front() when they run, not when the table is built: the table exists before
// any test body runs, so there is no window yet. Item 1 asks to close with Accept and item 2 with
// Cancel. In the logs "close accepted" and "close not accepted" tell the kind of the request, not
// the handler's answer, which is why a refused accept still logs "close accepted".
std::vector<CloseCase> CloseCases() {
    const auto click = [](Int16 item) { return [item] { WindowRef::Front().Item(item).Click(); }; };
    const auto closeBox = [] { WindowRef::Front().Close(); };
    return {
        {"accept closes with Accept",
         {click(1)},
         {},
         DG::ModalDialog::Accept,
         {"opened", "clicked 1", "close accepted"}},
        {"cancel closes with Cancel",
         {click(2)},
         {},
         DG::ModalDialog::Cancel,
         {"opened", "clicked 2", "close not accepted"}},
        {"a refused accept keeps the dialog open",
         {click(1), click(1)},
         {false},
         DG::ModalDialog::Accept,
         {"opened", "clicked 1", "close accepted", "clicked 1", "close accepted"}},
        {"refused, then cancelled",
         {click(1), click(2)},
         {false},
         DG::ModalDialog::Cancel,
         {"opened", "clicked 1", "close accepted", "clicked 2", "close not accepted"}},
        {"the close box asks like a cancel",
         {closeBox},
         {},
         DG::ModalDialog::Cancel,
         {"opened", "close not accepted"}},
        {"a refused close box keeps it open",
         {closeBox, click(1)},
         {false},
         DG::ModalDialog::Accept,
         {"opened", "close not accepted", "clicked 1", "close accepted"}},
    };
}

class DGModalClose : public DGModal, public testing::WithParamInterface<CloseCase> {};

// Traced for "refused, then cancelled": the click on item 1 asks the handler with asked = 0 and
// gets answers[0] = false, so the dialog stays; the click on item 2 finds asked = 1 past the end,
// gets true, and Invoke returns Cancel.
TEST_P(DGModalClose, CloseRequestsAcceptedAndRefused) {
    const CloseCase& c = GetParam();
    UserScript script;
    for (const auto& action : c.actions)
        script.Then(action);
    Use(script);
    // The events are compared as a whole at the end, so whatever was noted before this dialog has
    // to go first.
    listener.events.clear();
    TestDialog dialog(module, DialogId);
    std::size_t asked = 0;
    // Captures `asked` by reference so that the position in the answers survives from one close
    // request to the next.
    dialog.onClose = [&](const DG::PanelCloseRequestEvent&) {
        return asked < c.answers.size() ? c.answers[asked++] : true;
    };

    EXPECT_EQ(dialog.Invoke(), c.response);
    EXPECT_EQ(dialog.log, c.log);
    // Equality catches both directions: an action left over because the dialog closed too early,
    // and a step asked for after it had closed.
    EXPECT_EQ(script.stepsTaken, int(c.actions.size()))
        << "the dialog asked for more actions after it closed";
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(script.refusals.empty()) << script.refusals.front();
    // One opening and one closing, however many requests were refused in between.
    EXPECT_EQ(listener.events, (Log{"opened modal 31001 \"Quillmere\"", "closed modal 31001 \"Quillmere\""}));
}

INSTANTIATE_TEST_SUITE_P(, DGModalClose, testing::ValuesIn(CloseCases()),
                         TestNames::ByMember<&CloseCase::name>());

// Posting only queues the request. The click handler posts it and then looks at the window from
// inside the same notification; the order of the log shows that the close handler ran after the
// click handler had returned.
TEST_F(DGModal, CloseIsHandledAfterThePostingNotificationReturns) {
    UserScript script;
    script.Then([] { Front().Item(1).Click(); });
    Use(script);
    TestDialog dialog(module, DialogId);
    dialog.onClick = [&](Int16) {
        dialog.PostCloseRequest(DG::ModalDialog::Accept);
        // Runs between the post and the return of the handler, the one moment at which a close
        // handled too early would show.
        dialog.log.push_back(WindowRef::ById(DialogId).IsVisible() ? "still open after posting"
                                                                   : "closed too early");
    };
    EXPECT_EQ(dialog.Invoke(), DG::ModalDialog::Accept);
    EXPECT_EQ(dialog.log, (Log{"opened", "clicked 1", "still open after posting", "close accepted"}));
}

// A request posted from PanelOpened has to be served before the step source is asked for anything,
// so a dialog that closes itself on opening works without any script.
TEST_F(DGModal, CloseRequestedWhileOpeningNeedsNoUserAction) {
    int stepsAsked = 0;
    // The increment makes the answer true on every call, so a dialog that did ask would be told an
    // action was taken; the count left at 0 is what proves it never asked.
    DG::Driver::SetStepSource([&] { return ++stepsAsked > 0; });
    TestDialog dialog(module, DialogId);
    dialog.onOpened = [&] { dialog.PostCloseRequest(DG::ModalDialog::Cancel); };
    EXPECT_EQ(dialog.Invoke(), DG::ModalDialog::Cancel);
    EXPECT_EQ(stepsAsked, 0);
    // The second run goes through the same object: PanelOpened is sent again, posts again, and the
    // log holds the same pair twice.
    EXPECT_EQ(dialog.Invoke(), DG::ModalDialog::Cancel) << "a dialog can be run again";
    EXPECT_EQ(dialog.log, (Log{"opened", "close not accepted", "opened", "close not accepted"}));
}

// `failure` is compared with the last reported failure and `reportedBefore` with the first, so a
// case that reports two can check both ends of the list.
struct NoActionCase {
    const char* name;
    std::function<void(DGTest::UserScript&)> install; // null: no step source at all
    std::string failure;
    const char* reportedBefore = nullptr; // a failure reported ahead of `failure`
};

// The ways a dialog can be left without a user: no source, a source that answers false, one that
// throws, and one that answers true without doing anything. The last cannot be told from a slow
// user by its answer, so the toolkit counts such steps and gives up after 10000.
std::vector<NoActionCase> NoActionCases() {
    return {
        {"no step source", nullptr, "modal dialog 31001 \"Quillmere\" still open: no user action left"},
        {"the actions run out",
         [](UserScript& s) {
             s.Then([] { WindowRef::Front().List().Select(1); });
             // Holds the script by reference. The script is a local of the test body and outlives
             // Invoke, which is the span in which the source is called.
             DG::Driver::SetStepSource([&s] { return s.Next(); });
         },
         "modal dialog 31001 \"Quillmere\" still open: no user action left"},
        {"a source that keeps its own state",
         [](UserScript&) {
             // The flag lives inside the function object: the first call selects a row and answers
             // true, the second answers false. This works only if the toolkit calls the one object
             // it stored; with a fresh copy per call `acted` would be false each time and the
             // source would never run out.
             DG::Driver::SetStepSource([acted = false]() mutable {
                 if (acted)
                     return false;
                 acted = true;
                 WindowRef::Front().List().Select(1);
                 return true;
             });
         },
         "modal dialog 31001 \"Quillmere\" still open: no user action left"},
        {"a source that never acts", [](UserScript&) { DG::Driver::SetStepSource([] { return true; }); },
         "modal dialog 31001 \"Quillmere\" still open: no user action in 10000 steps"},
        {"a source that throws",
         [](UserScript&) {
             // The return type is spelled out because a body that only throws would deduce void,
             // and a source has to answer bool.
             DG::Driver::SetStepSource([]() -> bool { throw std::runtime_error("script broke"); });
         },
         "modal dialog 31001 \"Quillmere\" still open: no user action left",
         "the step source threw: script broke"},
    };
}

class DGModalNoAction : public DGModal, public testing::WithParamInterface<NoActionCase> {};

// Whatever ends the actions, the dialog reports why it was still open and ends as Cancel, with the
// window off screen. The close handler is still told, hence the last log entry, but its refusal
// does not count here.
TEST_P(DGModalNoAction, DialogWithNoUserActionLeftEndsAsCancel) {
    const NoActionCase& c = GetParam();
    UserScript script;
    // Removes any source first, so that the case without `install` really runs with none.
    DG::Driver::SetStepSource(nullptr);
    // A std::function made from nullptr is empty and tests false.
    if (c.install)
        c.install(script);
    // front() and back() below must refer to this run's failures alone.
    listener.failures.clear();
    TestDialog dialog(module, DialogId);
    DG::SingleSelListBox list(dialog, 3);
    FillRows(list, {"Erdgeschoss"});
    dialog.onClose = [](const DG::PanelCloseRequestEvent&) { return false; }; // cannot keep it open

    EXPECT_EQ(dialog.Invoke(), DG::ModalDialog::Cancel);
    // An ASSERT, because back() on an empty vector is undefined; the test has to stop here if
    // nothing was reported.
    ASSERT_FALSE(listener.failures.empty());
    EXPECT_EQ(listener.failures.back(), c.failure);
    EXPECT_EQ(dialog.log.back(), "close not accepted");
    EXPECT_FALSE(WindowRef::ById(DialogId).IsVisible());
    // When the source throws, the throw is reported first and the open dialog after it, so front
    // and back are different entries.
    if (c.reportedBefore != nullptr) {
        EXPECT_EQ(listener.failures.front(), c.reportedBefore) << "the throw itself is reported";
    }
}

INSTANTIATE_TEST_SUITE_P(, DGModalNoAction, testing::ValuesIn(NoActionCases()),
                         TestNames::ByMember<&NoActionCase::name>());

// The first step calls Invoke on the dialog that is already running. That inner call must come
// back at once with Cancel and one failure, and leave the outer run untouched, so the second step
// can still end it with Accept.
TEST_F(DGModal, InvokeOfARunningDialogIsRefused) {
    UserScript script;
    TestDialog dialog(module, DialogId);
    // Starts as Accept so that the Cancel checked below can only come from the refused call.
    DG::ModalDialog::ModalResponse nested = DG::ModalDialog::Accept;
    script.Then([&] { nested = dialog.Invoke(); }).Then([] { Front().Item(1).Click(); });
    Use(script);
    EXPECT_EQ(dialog.Invoke(), DG::ModalDialog::Accept);
    EXPECT_EQ(nested, DG::ModalDialog::Cancel);
    EXPECT_EQ(listener.failures,
              (Log{"modal dialog 31001 \"Quillmere\" is already running: Invoke refused"}));
}

// The click on the palette does not return until the dialog opened in its handler has ended, so
// the script plays against the dialog while the palette's notification is still on the stack.
TEST_F(DGModal, DialogOpenedFromAPaletteButtonRunsNested) {
    TestPalette palette(module);
    palette.Show();
    DG::ModalDialog::ModalResponse response = DG::ModalDialog::Cancel;
    std::string typed;
    palette.onClick = [&](Int16 item) {
        if (item != 3)
            return;
        // Dialog and edit field are locals of the handler, so the response and the text are copied
        // out before it returns and destroys them.
        TestDialog names(module, NameDialogId);
        DG::TextEdit name(names, 4);
        response = names.Invoke();
        typed = name.GetText().ToUtf8();
    };
    UserScript script;
    // The middle step is turned down by the driver and lands in script.refusals; the script goes
    // on with the next step, which closes the dialog.
    script.Then([] { Front().Item(4).TypeText("Dachgeschoss"); })
        .Then([] { WindowRef::ById(PaletteId).Item(1).Click(); }) // behind the dialog: refused
        .Then([] { Front().ItemByText("OK").Click(); });
    Use(script);

    WindowRef::Front().ItemByText("Neu...").Click();

    EXPECT_EQ(response, DG::ModalDialog::Accept);
    EXPECT_EQ(typed, "Dachgeschoss");
    // The size is asserted before the entry is read by index.
    ASSERT_EQ(script.refusals.size(), 1u);
    EXPECT_EQ(script.refusals[0],
              "cannot click in palette 31000 \"Quillmere\": it is behind modal dialog 31002 "
              "\"Neue Ebenenkombination\"");
    EXPECT_EQ(WindowRef::Front().Id(), PaletteId);
    // No "clicked 1": the refused click never reached the palette's observer.
    EXPECT_EQ(palette.log, (Log{"opened", "clicked 3"}));
}

// The name field's resource limits it to 255 code units: what is typed beyond them is dropped, a surrogate
// pair at the limit whole.
TEST_F(DGModal, ATextEditKeepsAtMostItsMaximumLength) {
    // The four bytes are one character beyond U+FFFF, thus two UTF-16 units. 254 + 2 = 256 is one
    // over the limit; cutting at 255 would leave half a pair, so the whole character goes and 254
    // units stay.
    const std::string pairAtTheLimit = std::string(254, 'a') + "\xF0\x9F\x8F\xA0"; // 254 units, then 2
    // In the umlaut case two of the 300 letters give way to one two-byte character. Kept are 1 +
    // 254 = 255 units, which are 256 bytes: a limit counted in bytes would keep one letter fewer.
    const struct {
        const char* what;
        std::string typed;
        std::string kept;
    } cases[] = {
        {"255 characters", std::string(255, 'x'), std::string(255, 'x')},
        {"300 characters", std::string(300, 'x'), std::string(255, 'x')},
        {"1 MB", std::string(std::size_t{1000} * 1000, 'y'), std::string(255, 'y')},
        {"a pair across the limit", pairAtTheLimit, std::string(254, 'a')},
        {"umlauts count once", std::string(300, 'a').replace(0, 2, "\xC3\xA4"),
         "\xC3\xA4" + std::string(254, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each case, so that no text is carried over from the one before.
        TestDialog names(module, NameDialogId);
        DG::TextEdit name(names, 4);
        UserScript script;
        // The step refers to the loop's `c`; it runs inside Invoke in the same round, so the
        // reference holds.
        script.Then([&] { Front().Item(4).TypeText(c.typed); }).Then([] {
            Front().ItemByText("OK").Click();
        });
        Use(script);
        names.Invoke();
        EXPECT_EQ(name.GetText().ToUtf8(), c.kept);
    }
}

} // namespace
} // namespace DGTest
