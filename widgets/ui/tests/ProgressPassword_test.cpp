/*
 * Runs the progress and password dialogs through their modal calls with scripted answers in place
 * of a user and checks what each call returns, throws or leaves on the gauge. A test first queues
 * an answer on a script object, then calls RunModal or Ask; the queued answer receives the dialog,
 * acts on it and hands back a dialog code. For progress, the job works beside that answer, so the
 * tests wait on the job's state or the gauge before they read anything. Dialogs of both kinds are
 * built from one shared resource chain.
 */
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/PasswordDialog.h"
#include "widgets/ui/ProgressDialog.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include "widgets/ui/tests/ControlsTestChain.h"

#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace progress_password_test {

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;
using talvorn::testing::PumpUntil;

namespace {

CResourceChain& Chain() { return talvorn::testing::ControlsTestChain(); }

// Shows the progress window the test hook stands in for and runs its loop
// until the job has closed it; `whileShown` acts as the user meanwhile.
CScriptedDialogs::Answer RunShown(const std::function<void(CProgressDialog&)>& whileShown = {})
{
    // The callback is captured by value because the returned answer runs later, when the reference
    // parameter may refer to a temporary that is gone.
    return [whileShown](wxDialog& dialog) {
        auto& progress = dynamic_cast<CProgressDialog&>(dialog);
        progress.Show();
        if (whileShown) whileShown(progress);
        // Waits for both conditions, as the job's end alone would not show that the window was
        // closed after it.
        EXPECT_TRUE(PumpUntil([&] { return progress.GetJob().HasEnded() && !progress.IsShown(); }));
        // This code does not decide the outcome of RunModal: the job that returns without
        // finishing is expected to give ID_CLOSE although wxID_OK is returned here.
        return wxID_OK;
    };
}

TEST(ProgressDialog, OutcomesOfTheJob)
{
    TALVORN_REQUIRE_GUI();
    struct Case {
        const char* name;
        std::function<void(CProgressSink&)> work;
        int result;
    };
    // What counts is the call to Finish, not the position reached: a range of 0 with Finish gives
    // IDOK, while stopping at 1 of 3 without it gives ID_CLOSE, even in a dialog built without a
    // cancel button.
    const std::vector<Case> cases = {
        {"empty range and finish",
         [](CProgressSink& s) {
             s.SetRange(0);
             s.Finish();
         },
         IDOK},
        {"return without finish",
         [](CProgressSink& s) {
             s.SetRange(3);
             s.SetPos(1);
         },
         ID_CLOSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedDialogs script;
        script.Expect("progress", RunShown());
        CProgressDialog dialog(false, nullptr, {}, Chain());
        EXPECT_EQ(dialog.RunModal(c.work), c.result);
    }
    CScriptedDialogs script;
    script.Expect("progress", RunShown());
    CProgressDialog failing(false, nullptr, {}, Chain());
    // An exception outranks an earlier Finish: the caller gets the error and not IDOK.
    EXPECT_THROW(failing.RunModal([](CProgressSink& s) {
        s.Finish();
        throw std::runtime_error("late");
    }),
                 std::runtime_error);
}

TEST(ProgressDialog, CancelStopsTheJobAndTheBarStaysStill)
{
    TALVORN_REQUIRE_GUI();
    // Atomic because the job spins on it while the dialog's side sets it.
    std::atomic<bool> pressed{false};
    std::vector<bool> answers;
    int shownPosition = -1;
    CScriptedDialogs script;
    script.Expect("progress", RunShown([&](CProgressDialog& dialog) {
                      // Once the gauge shows 30 the job's first position has arrived, so a later
                      // reading of 30 means that the bar stayed and not that it never moved.
                      ASSERT_TRUE(PumpUntil([&] { return dialog.GetGauge()->GetValue() == 30; }));
                      if (std::getenv("TALVORN_SCREENSHOT_DIR") != nullptr) {
                          // A running loop maps and paints the window.
                          wxGUIEventLoop loop;
                          wxEventLoopActivator active(&loop);
                          // The condition is never true, so this pumps for the full 1500 ms to let
                          // the window be drawn before the screenshot.
                          PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
                          talvorn::testing::SaveScreenshot(dialog, "progress-dialog");
                      }
                      EXPECT_EQ(dialog.GetGauge()->GetRange(), 100);
                      // Cancel twice, the second by the Esc key's path.
                      wxCommandEvent click(wxEVT_BUTTON, ID_CLOSE);
                      dialog.FindWindow(ID_CLOSE)->GetEventHandler()->ProcessEvent(click);
                      dialog.Cancel();
                      // Set only after both cancels, so the job's next SetPos is certain to come
                      // after them.
                      pressed = true;
                      PumpUntil([&] { return dialog.GetJob().HasEnded(); });
                      // Read after the job has ended, when its attempt to move to 60 is already
                      // over.
                      shownPosition = dialog.GetGauge()->GetValue();
                  }));
    CProgressDialog dialog(true, nullptr, L"Extracting", Chain());
    EXPECT_TRUE(dialog.HasFlag(wxCAPTION));
    EXPECT_EQ(dialog.GetTitle(), "Extracting");
    const auto work = [&](CProgressSink& sink) {
        sink.SetRange(100);
        sink.SetPos(30);
        while (!pressed)
            std::this_thread::yield();
        // SetPos reports false once the user has cancelled, which is how a job learns that it
        // should stop.
        answers.push_back(sink.SetPos(60));
        throw std::runtime_error("stopped");
    };
    EXPECT_THROW(dialog.RunModal(work), std::runtime_error); // thrown after Cancel: still rethrown
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(shownPosition, 30);
}

TEST(ProgressDialog, LargeRangesAreScaledAndNoTitleMeansNoCaption)
{
    TALVORN_REQUIRE_GUI();
    CProgressDialog dialog(false, nullptr, {}, Chain());
    EXPECT_FALSE(dialog.HasFlag(wxCAPTION));
    EXPECT_EQ(dialog.FindWindow(ID_CLOSE), nullptr);
    // 2 to the 40th does not fit the gauge's int range, so the dialog has to scale both range and
    // position.
    const int64_t huge = int64_t{1} << 40;
    int seen = -1;
    CScriptedDialogs script;
    script.Expect("progress", RunShown([&](CProgressDialog& d) {
                      PumpUntil([&] { return d.GetJob().HasEnded(); });
                      // Gives the filled quarters in whole numbers, whatever range the scaling
                      // chose: 500 of 1000 gives 2000 / 1000 = 2, an empty bar 0 and a full one 4.
                      seen = d.GetGauge()->GetValue() * 4 / d.GetGauge()->GetRange();
                  }));
    EXPECT_EQ(dialog.RunModal([&](CProgressSink& s) {
        s.SetRange(huge);
        s.SetPos(huge / 2 + 1);
        s.Finish();
    }),
              IDOK);
    EXPECT_EQ(seen, 2);
}

TEST(PasswordDialog, MaskedAndAnEmptyPasswordIsAnAnswer)
{
    TALVORN_REQUIRE_GUI();
    CScriptedDialogs script;
    script.Expect("password", [](wxDialog& dialog) {
        auto& password = dynamic_cast<CPasswordDialog&>(dialog);
        EXPECT_EQ(password.GetTitle(), "Enter Password");
        EXPECT_TRUE(password.GetEdit()->HasFlag(wxTE_PASSWORD));
        password.Show();
        wxCommandEvent ok(wxEVT_BUTTON, IDOK);
        // OK is pressed with the field untouched, so Ask must return an empty string, which is
        // distinct from the nullopt of a cancelled dialog.
        password.FindWindow(IDOK)->GetEventHandler()->ProcessEvent(ok);
        return wxID_OK;
    });
    CPasswordDialog dialog(nullptr, Chain());
    EXPECT_EQ(dialog.Ask(), std::wstring());
    script.Expect("typed", [](wxDialog& dialog) {
        auto& password = dynamic_cast<CPasswordDialog&>(dialog);
        password.GetEdit()->ChangeValue("s3cret");
        return wxID_CANCEL;
    });
    CPasswordDialog cancelled(nullptr, Chain());
    EXPECT_EQ(cancelled.Ask(), std::nullopt) << "what was typed is no answer";
}

TEST(PasswordDialog, EnterAnswersWithTheTypedPassword)
{
    // The template marks OK and Cancel both as default push buttons; Enter
    // must still press OK.
    TALVORN_REQUIRE_GUI();
    CScriptedDialogs script;
    // The return type is spelled out because the branches return an enumerator and an int, from
    // which a lambda cannot deduce one type.
    script.Expect("enter", [](wxDialog& dialog) -> int {
        auto& password = dynamic_cast<CPasswordDialog&>(dialog);
        password.Show();
        password.GetEdit()->ChangeValue("Kasparov1985");
        // The default item stands for what Enter would press, so the test follows the dialog's own
        // choice instead of naming OK itself.
        wxWindow* pressed = password.GetDefaultItem();
        EXPECT_EQ(pressed, password.FindWindow(IDOK));
        if (pressed == nullptr) return wxID_CANCEL;
        wxCommandEvent press(wxEVT_BUTTON, pressed->GetId());
        press.SetEventObject(pressed);
        pressed->GetEventHandler()->ProcessEvent(press);
        // Hands back the code that the press left in the dialog, so the typed password comes out
        // of Ask only if that press really accepted it.
        return password.GetReturnCode();
    });
    CPasswordDialog dialog(nullptr, Chain());
    EXPECT_EQ(dialog.Ask(), std::wstring(L"Kasparov1985"));
}

} // namespace

} // namespace progress_password_test
