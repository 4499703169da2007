// What the program draws itself, read on the desktop theme GTK_THEME names
// (CTest runs this suite under the light and the dark theme): the coach's
// text and the document viewer's buttons stand out from their background by
// the readable contrast at least.
#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "dialogs/ui/ChessTextDialog.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/ui/TextItemCtrl.h"
#include "widgets/ColourContrast.h"
#include "widgets/ui/ImageToolBar.h"

#include <wx/modalhook.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace talvorn;

namespace {

// The strongest contrast of any pixel of the picture with the colour.
double StrongestContrast(const wxImage& image, COLORREF background)
{
    double strongest = 1.0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            strongest = std::max(
                strongest,
                ContrastRatio(MakeRGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), background));
    return strongest;
}

class ThemeContrastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        if (std::getenv("GTK_THEME") == nullptr)
            GTEST_SKIP() << "CTest runs this suite once per theme with GTK_THEME set";
        static const bool programTexts = (CResourceChain::Program().Add(&resources::Talvorn()), true);
        (void)programTexts;
        m_chain.Add(&resources::Talvorn());
        std::wstring error;
        m_pictures = CResourceLibrary::Load(L"" TALVORN_BINARY_DIR "/bin/libParvelle.so", error);
        ASSERT_NE(m_pictures, nullptr) << "the build's resource library holds the toolbars' pictures";
        m_chain.Add(m_pictures.get());
        m_frame = new CChessFrame(m_settings, m_chain, m_registry);
        m_frame->Show();
        talvorn::testing::PumpPending();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) m_frame->Destroy();
        talvorn::testing::PumpPending();
    }

    // The coach's text as the dialog draws it: its strongest pixel against
    // the background it is drawn on.
    double CoachTextContrast(CGenericTutorDialog& dialog, const std::string& name)
    {
        dialog.Show();
        talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        auto* text = dynamic_cast<CTextItemCtrl*>(dialog.FindWindow(kTutorTextView));
        EXPECT_NE(text, nullptr);
        if (text == nullptr) return 0;
        talvorn::testing::SaveBitmapForReview(text->BackBuffer(), "coach-" + name);
        const wxImage image = text->BackBuffer().ConvertToImage();
        const COLORREF background = MakeRGB(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
        dialog.Hide();
        return StrongestContrast(image, background);
    }

    CRegistry m_registry;
    CSettingsStore m_settings;
    std::unique_ptr<CResourceLibrary> m_pictures;
    CResourceChain m_chain;
    CChessFrame* m_frame = nullptr;
};

TEST_F(ThemeContrastTest, TheCoachsTextReads)
{
    CTacticsDialogRequest request;
    request.text = L"Wrong Move";
    CTacticsTrainingDialog wrong(m_frame, request, 0, m_chain);
    EXPECT_GE(CoachTextContrast(wrong, "wrong-move"), kReadableContrast);
    CGenericTutorDialog solved(m_frame, L"Problem solved. Anything else?", {}, m_chain);
    EXPECT_GE(CoachTextContrast(solved, "solved"), kReadableContrast);
}

// Shows the viewer the frame runs and measures its buttons' pictures against
// the button face; any other dialog (a document the test folder lacks) is
// answered.
class CViewerHook : public wxModalDialogHook {
public:
    CViewerHook() { Register(); }
    ~CViewerHook() override { Unregister(); }

    bool m_seen = false;
    std::vector<double> m_contrasts;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* viewer = dynamic_cast<CChessTextDialog*>(dialog);
        if (viewer == nullptr) return wxID_CANCEL;
        m_seen = true;
        viewer->Show();
        talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        if (CImageToolBar* toolbar = viewer->GetToolBar(); toolbar != nullptr && toolbar->ImagesFromPictures()) {
            const COLORREF face = FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
            for (const wxBitmap& image : toolbar->NormalImages())
                m_contrasts.push_back(StrongestContrast(image.ConvertToImage(), face));
        }
        viewer->Hide();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }
};

TEST_F(ThemeContrastTest, TheDocumentViewersButtonsStandOutFromTheirFace)
{
    CViewerHook hook;
    talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(ID_TEXT_DOCUMENT));
    talvorn::testing::PumpPending();
    ASSERT_TRUE(hook.m_seen);
    ASSERT_FALSE(hook.m_contrasts.empty()) << "the viewer's toolbar shows the library's pictures";
    for (size_t i = 0; i < hook.m_contrasts.size(); ++i)
        EXPECT_GE(hook.m_contrasts[i], kReadableContrast) << "button " << i;
}

} // namespace
