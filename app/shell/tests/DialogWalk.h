#pragma once
// What the walks over every dialog share: the program's frame with its
// resources and toolbar pictures (the dialogs' parent), the dialogs its
// menus open and those the program opens from other dialogs, and how a
// control is named.

#include "app/shell/ChessFrame.h"
#include "app/shell/tests/MenuDialogs.h"

#include "TalvornResources.h"
#include "dialogs/HotKeyCommandTable.h"
#include "dialogs/ui/CommentsSheet.h"
#include "dialogs/ui/DBFilterSheet.h"
#include "dialogs/ui/EventDataDialog.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "dialogs/ui/HotKeyEditorDialog.h"
#include "dialogs/ui/MoveActionDialog.h"
#include "dialogs/ui/MoveSelectionDialog.h"
#include "dialogs/ui/PromDialog.h"
#include "dialogs/ui/SelectLineDialog.h"
#include "dialogs/ui/SelectTrainingDialog.h"
#include "dialogs/ui/TeamDataDialog.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/testing/GuiTest.h"
#include "widgets/ui/PasswordDialog.h"

#include <wx/dialog.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace talvorn::testing {

// A control as a failure names it: class, id, label and rectangle.
inline std::string Describe(const wxWindow& window)
{
    std::ostringstream text;
    text << wxString(window.GetClassInfo()->GetClassName()).ToStdString() << " " << window.GetId();
    const wxString label = window.GetLabel();
    if (!label.empty()) text << " \"" << label.ToStdString() << "\"";
    const wxRect rect = window.GetRect();
    text << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    return text.str();
}

// Runs each dialog the program opens from another dialog (the filter sheet,
// the comments, the event and team data, the trainings' questions, the move
// and line choices, the password, the promotion, the hot key editor) with
// `run`, which shows and ends it; each is destroyed after.
inline void RunDialogsOpenedFromDialogs(wxWindow* parent, CSettingsStore& settings, const CResourceChain& chain,
                                        const std::function<void(wxDialog&)>& run)
{
    const auto runAndDestroy = [&run](wxDialog* dialog) {
        run(*dialog);
        dialog->Destroy();
    };
    runAndDestroy(new CDBFilterSheet(parent, settings, CHeaderSearchMask(), nullptr, false));
    runAndDestroy(new CCommentsSheet(parent, settings, CNotationSheetRequest()));
    runAndDestroy(new CEventDataDialog(parent, CGameEventInfo()));
    runAndDestroy(new CTeamDataDialog(parent, CGameTeamInfo()));
    runAndDestroy(new CGenericTutorDialog(parent, L"Problem solved."));
    runAndDestroy(new CTacticsTrainingDialog(parent, CTacticsDialogRequest(), 0));
    runAndDestroy(new CMoveSelectionDialog(parent, CMoveSelectionForm()));
    runAndDestroy(new CSelectLineDialog(parent));
    runAndDestroy(new CPasswordDialog(parent));
    runAndDestroy(new CMoveActionDialog(parent, settings));
    runAndDestroy(new CPromDialog(nullptr, parent, 1));
    runAndDestroy(new CSelectTrainingDialog(parent, nullptr, true));
    runAndDestroy(new CSelectTrainingDialog(parent, nullptr, false));
    const CHotKeyCommandTable commands = BuildHotKeyCommandTable(settings, chain);
    ASSERT_FALSE(commands.empty());
    CHotKeyCommandTable table = commands;
    runAndDestroy(new CHotKeyEditorDialog(parent, commands.front(), &table, settings));
}

// Runs each menu command of the frame that opens a dialog of the program
// (its modal dialogs meet the test's modal dialog hook) and hands each
// window the command left open (the text viewer) to `open`, then closes it.
inline void RunMenuDialogs(wxFrame& frame, const std::function<void(wxDialog&)>& open)
{
    for (const int id : DialogMenuCommands(frame)) {
        SendMenuCommand(frame, id);
        PumpPending();
        std::vector<wxDialog*> left;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window);
                dialog != nullptr && dialog->IsShown() && !dialog->IsModal())
                left.push_back(dialog);
        for (wxDialog* dialog : left) {
            open(*dialog);
            dialog->Close();
        }
        PumpPending();
    }
}

// The program's frame, with the program's texts and the toolbar pictures
// the program folder has, on the screen TALVORN_SCREEN pins (CTest runs the
// walks on a virtual display of that size; without it they skip).
class ProgramFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        if (std::getenv("TALVORN_SCREEN") == nullptr)
            GTEST_SKIP() << "CTest runs this suite once per screen with TALVORN_SCREEN set";
        static const bool programTexts = (CResourceChain::Program().Add(&resources::Talvorn()), true);
        (void)programTexts;
        m_chain.Add(&resources::Talvorn());
        // The toolbar and its pictures, as the program folder has them.
        std::wstring error;
        m_pictures = CResourceLibrary::Load(L"" TALVORN_BINARY_DIR "/bin/libParvelle.so", error);
        if (m_pictures != nullptr) m_chain.Add(m_pictures.get());
        m_frame = new CChessFrame(m_settings, m_chain, m_registry);
        m_frame->Show();
        PumpPending();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        PumpPending();
    }

    CRegistry m_registry;
    CSettingsStore m_settings;
    std::unique_ptr<CResourceLibrary> m_pictures;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
};

} // namespace talvorn::testing
