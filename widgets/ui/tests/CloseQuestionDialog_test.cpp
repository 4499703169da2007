/*
 * Checks the close question's answers and its layout. The first test closes the dialog in five
 * ways from a scripted handler and compares what Ask returns. The second builds the dialog on
 * screens of three widths, set through SetScreenInfoForTests, and measures where the window and
 * its buttons lie.
 */
#include "widgets/ui/CloseQuestionDialog.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace close_question_dialog_test {

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;

namespace {

// Hands the press straight to the button's handlers, with no mouse involved; as a command event it
// climbs on to the dialog if the button leaves it unhandled.
void Click(wxWindow& button)
{
    wxCommandEvent press(wxEVT_BUTTON, button.GetId());
    press.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(press);
}

TEST(CloseQuestionDialog, OnlyTheOtherButtonIsAnAnswer)
{
    TALVORN_REQUIRE_GUI();
    // Each row is a way of closing and what Ask must return for it; nullopt is no answer at all,
    // which is not the same as false.
    const struct {
        const char* name;
        std::function<void(CCloseQuestionDialog&)> close;
        std::optional<bool> answer;
    } ways[] = {
        {"Enter", [](CCloseQuestionDialog& dialog) { Click(*dialog.GetDefaultItem()); }, std::nullopt},
        {"Escape",
         [](CCloseQuestionDialog& dialog) {
             wxKeyEvent escape(wxEVT_CHAR_HOOK);
             escape.m_keyCode = WXK_ESCAPE;
             escape.SetEventObject(&dialog);
             dialog.GetEventHandler()->ProcessEvent(escape);
         },
         std::nullopt},
        {"close box", [](CCloseQuestionDialog& dialog) { dialog.Close(); }, std::nullopt},
        {"safe button", [](CCloseQuestionDialog& dialog) { Click(*dialog.GetSafeButton()); }, std::nullopt},
        {"other button", [](CCloseQuestionDialog& dialog) { Click(*dialog.GetOtherButton()); }, true},
    };
    CScriptedDialogs script;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Registered before Ask runs. It holds the row by reference, which lasts as the table
        // outlives the loop.
        script.Expect(way.name, [&way](wxDialog& dialog) {
            // A cast to a reference throws for a dialog of another type, so a wrong one cannot
            // pass unnoticed.
            auto& question = dynamic_cast<CCloseQuestionDialog&>(dialog);
            question.Show();
            way.close(question);
            return question.GetReturnCode();
        });
        CCloseQuestionDialog dialog(nullptr, L"Talvorn", L"Close?", L"Go Back", L"Close Anyway");
        EXPECT_EQ(dialog.Ask(), way.answer);
    }
}

TEST(CloseQuestionDialog, TakesANarrowScreensWidthWithTheTextWrappedAndBothButtonsWhole)
{
    TALVORN_REQUIRE_GUI();
    // Clears the test's screen on leaving the test, even by an exception, so later tests do not
    // run on it.
    struct ScreenReset {
        ~ScreenReset() { SetScreenInfoForTests(std::nullopt); }
    } reset;
    // At 160 the buttons must stand one above the other; at 240 and 1024 they must share a row.
    for (const int width : {160, 240, 1024}) {
        SCOPED_TRACE(width);
        CScreenInfo screen;
        screen.m_width = width;
        screen.m_height = 320;
        screen.m_workArea = CRect{0, 0, width, 320};
        // Set before the dialog is made, as the test measures it straight after construction,
        // without showing it.
        SetScreenInfoForTests(screen);
        CCloseQuestionDialog dialog(
            nullptr, L"Talvorn",
            L"Could not be written, kept as before:\nThe game on the board (autosave.pgn)\n"
            L"The settings (kr.cfg)\nin /media/storage-card/Talvorn: No space left on device\n\n"
            L"Go back to save the game elsewhere?",
            L"Go Back", L"Close Anyway");
        const wxSize client = dialog.GetClientSize();
        EXPECT_LE(dialog.GetSize().x, width);
        EXPECT_LE(dialog.GetSize().y, 320);
        for (wxButton* button : {dialog.GetSafeButton(), dialog.GetOtherButton()}) {
            const wxRect rect = button->GetRect();
            EXPECT_GE(rect.width, button->GetBestSize().x) << button->GetLabel();
            EXPECT_GE(rect.x, 0);
            // A wxRect's right and bottom are its last pixels inside: a button at x 10 and 50 wide
            // ends at 59, hence the limit of client.x - 1.
            EXPECT_LE(rect.GetRight(), client.x - 1) << button->GetLabel();
            EXPECT_LE(rect.GetBottom(), client.y - 1) << button->GetLabel();
        }
        // Where both buttons fit side by side they share a row.
        if (width >= 240)
            EXPECT_EQ(dialog.GetSafeButton()->GetPosition().y, dialog.GetOtherButton()->GetPosition().y);
        else
            EXPECT_LT(dialog.GetSafeButton()->GetPosition().y, dialog.GetOtherButton()->GetPosition().y);
    }
}

} // namespace

} // namespace close_question_dialog_test
