// A question's default button holds the keys and shows the focus mark as soon
// as the question is mapped, without a key having reached it: the toolkit's
// message box (a wide screen), the program's own box (a narrow one) and the
// question before the window closes, each run on screen in its own loop.
#include "widgets/ui/CloseQuestionDialog.h"
#include "widgets/ui/MessageBox.h"

#include "platform/ui/testing/GuiTest.h"
#include "platform/ui/testing/ScriptedDialogs.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace question_focus_test {

using namespace talvorn;
using talvorn::testing::CScriptedDialogs;

namespace {

// What the question showed once mapped.
struct CSeen {
    bool mapped = false;
    bool focusVisible = false;
    std::string focused; // the label of the button with the focus
    std::string byDefault;
};

std::string LabelOf(GtkWidget* widget)
{
    if (widget == nullptr || !GTK_IS_BUTTON(widget)) return "(no button)";
    const char* label = gtk_button_get_label(GTK_BUTTON(widget));
    return label != nullptr ? label : "";
}

GtkWindow* MappedModalWindow()
{
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* found = nullptr;
    for (GList* item = windows; item != nullptr && found == nullptr; item = item->next)
        if (GtkWindow* window = GTK_WINDOW(item->data);
            gtk_window_get_modal(window) && gtk_widget_get_mapped(GTK_WIDGET(window)))
            found = window;
    g_list_free(windows);
    return found;
}

// Ends the question with Cancel: the toolkit's box by its response, a dialog
// of the program's through wx.
void EndQuestion(GtkWindow* window)
{
    if (GTK_IS_DIALOG(window)) {
        gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
        return;
    }
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog != nullptr && dialog->GetHandle() == GTK_WIDGET(window))
            dialog->EndModal(wxID_CANCEL);
}

// Watches from the toolkit's loop (the toolkit's box runs its own) for the
// question to be mapped, notes what it shows and ends it; after 10 s it ends
// whatever modal window is up and the question counts as never mapped.
class CQuestionWatch {
public:
    CQuestionWatch() : m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(10))
    {
        m_source = g_timeout_add(20, &CQuestionWatch::Tick, this);
    }
    ~CQuestionWatch()
    {
        if (m_source != 0) g_source_remove(m_source);
    }
    const CSeen& Seen() const { return m_seen; }

private:
    static gboolean Tick(gpointer data)
    {
        auto& watch = *static_cast<CQuestionWatch*>(data);
        GtkWindow* window = MappedModalWindow();
        if (window == nullptr && std::chrono::steady_clock::now() < watch.m_deadline) return TRUE;
        if (window != nullptr) {
            watch.m_seen.mapped = true;
            watch.m_seen.focusVisible = gtk_window_get_focus_visible(window);
            watch.m_seen.focused = LabelOf(gtk_window_get_focus(window));
            watch.m_seen.byDefault = LabelOf(gtk_window_get_default_widget(window));
            EndQuestion(window);
        }
        watch.m_source = 0;
        return FALSE;
    }

    const std::chrono::steady_clock::time_point m_deadline;
    guint m_source = 0;
    CSeen m_seen;
};

CSeen ShowQuestion(const std::function<void()>& show)
{
    CScriptedDialogs script;
    script.Expect("the question", CScriptedDialogs::kRunOnScreen);
    CQuestionWatch watch;
    show();
    EXPECT_EQ(script.Pending(), 0u);
    return watch.Seen();
}

TEST(QuestionFocus, TheDefaultButtonHasTheKeysAndItsMarkOnceTheQuestionIsMapped)
{
    TALVORN_REQUIRE_GUI();
    const struct {
        const char* name;
        long style;
        std::string byDefault;
    } questions[] = {
        {"save before replacing", wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION, "Keep Editing"},
        {"yes or no", wxYES_NO | wxICON_QUESTION, "Save"},
        {"no by default", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, "Discard"},
        {"a message", wxOK | wxICON_INFORMATION, "Understood"},
    };
    // The helper gives the toolkit's box where the screen is wide enough.
    const bool wide = dynamic_cast<wxMessageDialog*>(MakeMessageDialog(nullptr, "", "", wxOK).get()) != nullptr;
    for (const bool toolkits : {true, false}) {
        if (toolkits && !wide) continue;
        for (const auto& question : questions) {
            SCOPED_TRACE(std::string(toolkits ? "the toolkit's box: " : "the program's box: ") + question.name);
            // Opened three times: each opening the same.
            for (int opening = 0; opening < 3; ++opening) {
                const CSeen seen = ShowQuestion([&] {
                    std::unique_ptr<wxMessageDialogBase> box = toolkits
                        ? MakeMessageDialog(nullptr, "Changed.", "Talvorn", question.style)
                        : std::make_unique<CMessageBoxDialog>(nullptr, "Changed.", "Talvorn", question.style);
                    box->SetYesNoCancelLabels("Save", "Discard", "Keep Editing");
                    box->SetOKLabel("Understood");
                    box->ShowModal();
                });
                ASSERT_TRUE(seen.mapped) << "the question was not on screen within 10 s";
                EXPECT_TRUE(seen.focusVisible);
                EXPECT_EQ(seen.byDefault, question.byDefault);
                EXPECT_EQ(seen.focused, question.byDefault);
            }
        }
    }
}

TEST(QuestionFocus, TheQuestionBeforeClosingMarksItsSafeAnswer)
{
    TALVORN_REQUIRE_GUI();
    const CSeen seen = ShowQuestion([] {
        CCloseQuestionDialog dialog(nullptr, L"Talvorn", L"Close?", L"Go Back", L"Close Anyway");
        EXPECT_EQ(dialog.Ask(), std::nullopt);
    });
    ASSERT_TRUE(seen.mapped) << "the question was not on screen within 10 s";
    EXPECT_TRUE(seen.focusVisible);
    EXPECT_EQ(seen.byDefault, "Go Back");
    EXPECT_EQ(seen.focused, "Go Back");
}

} // namespace

} // namespace question_focus_test
