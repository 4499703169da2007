// What the program draws itself, read on the desktop theme GTK_THEME names
// (CTest runs this suite under the light, the dark and the high-contrast
// themes, under a user's dark style sheet and on a desktop scaled twice):
// every text it draws (caption strips, list cells and column titles, grey
// scores, selected items, the coach's text, the clock) and the document
// viewer's buttons stand out from their background by the readable contrast
// at least, and the caption strips show their titles whole.
#include "app/shell/ChessFrame.h"

#include "TalvornResources.h"
#include "dialogs/ui/ChessTextDialog.h"
#include "dialogs/ui/GenericTutorDialog.h"
#include "views/NotationItems.h"
#include "views/ui/WinClock.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "views/ui/TextItemCtrl.h"
#include "widgets/ColourContrast.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/ListCtrlEx.h"
#include "widgets/ui/SortHeaderCtrl.h"
#include "widgets/ui/ImageToolBar.h"

#include <wx/dcmemory.h>
#include <wx/modalhook.h>
#include <wx/settings.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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

COLORREF PixelOf(const wxImage& image, int x, int y)
{
    return MakeRGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The colour most of the area's pixels have: the background its text is on.
COLORREF DominantColour(const wxImage& image, const wxRect& area)
{
    std::map<COLORREF, int> counts;
    const wxRect inside = area.Intersect(wxRect(image.GetSize()));
    for (int y = inside.y; y < inside.GetBottom() + 1; ++y)
        for (int x = inside.x; x < inside.GetRight() + 1; ++x)
            ++counts[PixelOf(image, x, y)];
    COLORREF dominant = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) std::tie(dominant, most) = std::tie(colour, count);
    return dominant;
}

// The text's colour in the area: the pixel that stands out most from the
// area's background (the background where nothing is drawn on it).
COLORREF TextColourIn(const wxImage& image, const wxRect& area)
{
    const COLORREF background = DominantColour(image, area);
    const wxRect inside = area.Intersect(wxRect(image.GetSize()));
    COLORREF strongest = background;
    for (int y = inside.y; y < inside.GetBottom() + 1; ++y)
        for (int x = inside.x; x < inside.GetRight() + 1; ++x)
            if (ContrastRatio(PixelOf(image, x, y), background) > ContrastRatio(strongest, background))
                strongest = PixelOf(image, x, y);
    return strongest;
}

// How the text in the area reads: its strongest pixel against the area's
// background (1 where nothing is drawn on it).
double TextContrast(const wxImage& image, const wxRect& area)
{
    return ContrastRatio(TextColourIn(image, area), DominantColour(image, area));
}

// What a window that draws itself shows, drawn on a bitmap of its size.
wxImage Rendered(CDrawnWindow& window, const std::string& name)
{
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    {
        wxMemoryDC dc(bitmap);
        window.Render(dc, size);
    }
    talvorn::testing::SaveBitmapForReview(bitmap, name);
    return bitmap.ConvertToImage();
}

// The caption strips and column titles of every dialog the frame shows,
// measured while it is shown (each answered with Cancel).
class CDialogTextsHook : public wxModalDialogHook {
public:
    CDialogTextsHook() { Register(); }
    ~CDialogTextsHook() override { Unregister(); }

    struct CStrip {
        std::string m_dialog;
        std::wstring m_title;
        double m_contrast = 0;
        wxRect m_titleRect;
        int m_textHeight = 0;
        int m_ruleTop = 0;
    };
    std::vector<CStrip> m_strips;
    std::vector<std::pair<std::string, double>> m_columnTitles;
    std::string m_name;

protected:
    int Enter(wxDialog* dialog) override
    {
        dialog->Show();
        talvorn::testing::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        Measure(*dialog);
        dialog->Hide();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override { }

private:
    void Measure(wxWindow& window)
    {
        for (wxWindow* child : window.GetChildren()) {
            if (auto* strip = dynamic_cast<CDialogHeader*>(child); strip != nullptr && strip->IsShownOnScreen()) {
                CStrip measured;
                measured.m_dialog = m_name;
                measured.m_title = strip->GetLabel().ToStdWstring();
                const wxImage image = Rendered(*strip, "strip-" + m_name);
                measured.m_titleRect = strip->GetTitleRect();
                const wxSize text = strip->GetTextExtent(strip->GetLabel());
                measured.m_textHeight = text.y;
                measured.m_ruleTop =
                    strip->GetClientSize().y - std::max(1, wxSystemSettings::GetMetric(wxSYS_BORDER_Y, strip));
                // The letters, clear of the rule and of the help icon.
                const wxRect letters(measured.m_titleRect.GetPosition(),
                                     wxSize(text.x, std::min(text.y, measured.m_ruleTop - measured.m_titleRect.y)));
                measured.m_contrast = TextContrast(image, letters.Intersect(measured.m_titleRect));
                if (!measured.m_title.empty()) m_strips.push_back(measured);
            }
            if (auto* header = dynamic_cast<CSortHeaderCtrl*>(child); header != nullptr && header->IsShownOnScreen())
                MeasureColumnTitles(*header);
            Measure(*child);
        }
    }
    void MeasureColumnTitles(CSortHeaderCtrl& header)
    {
        const wxImage image = Rendered(header, "column-titles-" + m_name);
        const auto* list = dynamic_cast<const CListCtrlEx*>(header.GetParent());
        ASSERT_NE(list, nullptr);
        for (const int32_t column : list->GetColumnOrder()) {
            const int width = list->GetColumnWidth(column);
            const int left = list->GetColumnLeft(column);
            // Only titles in view: the list scrolls sideways on a narrow screen.
            if (width <= 4 || list->GetColumnTitle(column).empty() || left + width > image.GetWidth()) continue;
            // Inside the column, clear of the separator at its right edge.
            const wxRect title(left + 1, 0, width - 3, image.GetHeight() - 1);
            m_columnTitles.emplace_back(m_name + " column " + std::to_string(column), TextContrast(image, title));
        }
    }
};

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

// The strips of Game Data, the Options sheet and the games list read, and
// show their titles whole above their rule (also on a scaled desktop); the
// games list's column titles and the focus frame round one read.
TEST_F(ThemeContrastTest, TheCaptionStripsReadAndShowTheirTitlesWhole)
{
    CDialogTextsHook hook;
    for (const auto& [name, command] : {std::pair{"game-data", ID_GAME_DATA}, std::pair{"options", ID_OPTIONS},
                                        std::pair{"games-list", ID_LOAD_GAME}}) {
        hook.m_name = name;
        talvorn::testing::SendMenuCommand(*m_frame, WxIdFromCommand(command));
        talvorn::testing::PumpPending();
    }
    ASSERT_GE(hook.m_strips.size(), 3u);
    for (const CDialogTextsHook::CStrip& strip : hook.m_strips) {
        SCOPED_TRACE(strip.m_dialog);
        EXPECT_GE(strip.m_contrast, kReadableContrast) << std::string(strip.m_title.begin(), strip.m_title.end());
        const int titleBottom = strip.m_titleRect.y + strip.m_textHeight;
        EXPECT_LE(titleBottom, strip.m_titleRect.GetBottom() + 1) << "the title is cut";
        EXPECT_LE(titleBottom, strip.m_ruleTop) << "the rule runs through the title";
    }
    ASSERT_FALSE(hook.m_columnTitles.empty()) << "the games list shows its column titles";
    for (const auto& [column, contrast] : hook.m_columnTitles)
        EXPECT_GE(contrast, kReadableContrast) << column;
    // The frame round the column title the keys act on.
    EXPECT_GE(ContrastRatio(FromWxColour(CSortHeaderCtrl::FocusMarkColour()),
                            FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))),
              kReadableContrast);
}

// Cells of a list in the window's text colour, in a colour chosen for a
// light window (the book's grey of rarely played moves) and in the selected
// row read on their rows.
TEST_F(ThemeContrastTest, ListCellsReadOnTheirRows)
{
    class CGreyList : public CListCtrlEx {
    public:
        explicit CGreyList(wxWindow* parent) : CListCtrlEx(parent, wxID_ANY, nullptr, wxPoint(0, 0), wxSize(200, 200))
        {
            InsertColumn(L"Score", 120);
            SetItemCount(6);
        }
        CListCell GetCell(int row, int) const override
        {
            CListCell cell;
            cell.m_text = L"52.3%";
            if (row % 2 == 1) cell.m_textColour = wxColour(0x90, 0x90, 0x90);
            return cell;
        }
    };
    auto* list = new CGreyList(m_frame);
    list->SelectItem(3);
    const wxImage image = Rendered(*list, "grey-cells");
    for (int row = 0; row < list->GetItemCount(); ++row)
        EXPECT_GE(TextContrast(image, list->GetCellRect(row, 0)), kReadableContrast) << "row " << row;
    list->Destroy();
}

// The tactics problem's marks ("***", answered or not) and the selected one
// read on the notation's background and on the selection.
TEST_F(ThemeContrastTest, MarksAndTheSelectedItemRead)
{
    auto* text = new CTextItemCtrl(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 120));
    CTextItemModel& model = text->Model();
    model.SetLeftMargin(2);
    model.SetLineGap(1);
    const uint32_t colours[] = {0, NotationColour::Solved, NotationColour::NotSolved, NotationColour::Variation,
                                NotationColour::Comment};
    for (size_t i = 0; i < std::size(colours); ++i)
        model.InsertItem(static_cast<int>(i), L"***", nullptr, TextItemFlag::Underlined, colours[i], 0, 0, 0);
    model.InsertItem(static_cast<int>(std::size(colours)), L"1.e4", nullptr, 0, 0, 0, 0, 0);
    model.SelectItemAt(static_cast<int>(std::size(colours)));
    talvorn::testing::PumpPending();
    const wxImage image = Rendered(*text, "marks");
    for (int i = 0; i <= static_cast<int>(std::size(colours)); ++i) {
        const CRect area = model.GetItem(i).Area();
        EXPECT_GE(TextContrast(image, wxRect(area.left, area.top, area.Width(), area.Height())), kReadableContrast)
            << "item " << i;
    }
    text->Destroy();
}

// The notation's main line and its variations are told apart by colour, as
// on a light theme: the main line in the theme's text colour, strong, the
// variations in a grey that reads but is clearly dimmer.
TEST_F(ThemeContrastTest, TheMainLineStandsApartFromItsVariations)
{
    auto* text = new CTextItemCtrl(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 120));
    CTextItemModel& model = text->Model();
    model.SetLeftMargin(2);
    model.InsertItem(0, L"1.e4 WWW", nullptr, 0, NotationColour::MainLine, 0, 0, 0);
    model.InsertItem(1, L"1.d4 WWW", nullptr, TextItemFlag::NewLine, NotationColour::Variation, 0, 0, 0);
    talvorn::testing::PumpPending();
    const wxImage image = Rendered(*text, "main-line-and-variation");
    const auto areaOf = [&](int item) {
        const CRect area = model.GetItem(item).Area();
        return wxRect(area.left, area.top, area.Width(), area.Height());
    };
    const COLORREF background = DominantColour(image, areaOf(0));
    const COLORREF main = TextColourIn(image, areaOf(0));
    const COLORREF variation = TextColourIn(image, areaOf(1));
    EXPECT_GE(ContrastRatio(main, background), kStrongContrast);
    EXPECT_GE(ContrastRatio(variation, background), kReadableContrast);
    EXPECT_GE(ContrastRatio(main, variation), 1.5) << std::hex << main << " and " << variation;
    text->Destroy();
}

// The clock's two times, on the window colour (the side to move) and on the
// button face.
TEST_F(ThemeContrastTest, TheClockReads)
{
    auto* clock = m_frame->PaneAs<CWinClock>(Pane::Clock);
    ASSERT_NE(clock, nullptr);
    const wxImage image = Rendered(*clock, "clock");
    const wxSize size = clock->GetClientSize();
    for (int side = 0; side < 2; ++side)
        EXPECT_GE(TextContrast(image, CWinClock::ClockRect(side, size)), kReadableContrast) << "side " << side;
}

} // namespace
