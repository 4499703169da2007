/*
 * Displays the games of a database as a list and leaves the decisions to its model. Clicks,
 * activations and commands go from the window to the model, which is constructed with the list and
 * supplies the text, medals and state of each row. Errors thrown on the way are caught in
 * OnColumnClick and RunCommand and shown as messages. Message boxes, the game data sheet and the
 * progress dialog sit behind replaceable functions, so the list can also run without those
 * windows.
 */
#include "dialogs/ui/ChessDBList.h"
#include "widgets/ui/ReadableColour.h"

#include "widgets/ui/MessageBox.h"
#include "dialogs/GamesListColumns.h"
#include "dialogs/ui/GameDataSheet.h"
#include "platform/Exception.h"
#include "platform/ResourceReaders.h"
#include "platform/ScreenMetrics.h"
#include "platform/Utf8.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DcDraw.h"
#include "widgets/ui/FigurineText.h"
#include "views/ui/MedalStrip.h"
#include "widgets/ui/DerivedFont.h"
#include "widgets/ui/ProgressDialog.h"
#include "widgets/ui/SortHeaderCtrl.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

namespace talvorn {

namespace {

// The cell margins of the list: the room a column needs beyond its sample.
constexpr int kInsertedColumnWidth = 8;

// The program's own exceptions carry wide text, which is preferred. Others, and own ones with an
// empty text, fall back to what(), read as UTF-8.
std::wstring MessageOf(const std::exception& failure)
{
    if (const auto* own = dynamic_cast<const CException*>(&failure)) {
        std::wstring text = own->GetMessageText();
        if (!text.empty()) return text;
    }
    return Utf8ToWide(failure.what());
}

} // namespace

// Twelve pixels at 96 dpi, scaled to the screen; adding 48, half of 96, rounds to the nearest
// pixel. At 120 dpi this is 1488 / 96 = 15.
int CChessDBList::MedalHeight() { return (12 * ScreenDpiY() + 48) / 96; }

CChessDBList::CChessDBList(wxWindow* parent, wxWindowID id, CSettingsStore& settings, const wxPoint& position,
                           const wxSize& size, const CResourceChain& chain)
    : CListCtrlEx(parent, id, L"ChessDBList", position, size, true, chain), m_settings(settings), m_model(*this),
      m_messages(CMessageQueue::Main(), [this](CMessage& message) { m_model.OnMessage(message); })
{
    m_showError = [this](const std::wstring& message) {
        ShowMessageBox(wxString(message), GetParent() != nullptr ? GetParent()->GetLabel() : wxString(),
                       wxOK | wxICON_EXCLAMATION, this);
    };
    m_askYesNo = [this](const std::wstring& question) {
        // Only an explicit Yes counts as consent. No is the default button, so pressing Enter by
        // reflex does not confirm.
        return ShowMessageBox(wxString(question), GetParent() != nullptr ? GetParent()->GetLabel() : wxString(),
                              wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) == wxYES;
    };
    const int height = MedalHeight();
    // Each image is twice as wide as high, the same shape that MedalImage draws. The list object
    // keeps ownership, which is why the destructor detaches the images first.
    m_medalImages = std::make_unique<wxImageList>(2 * height, height, false, 0);
    SetImageList(m_medalImages.get());
    AddColumns();
    MakeFonts();
    FitColumnsOnResize();
    KeepColumnWidthsOnSort();

    for (unsigned command : {ID_OPEN_LISTED_GAME, ID_LISTED_GAME_DATA, ID_DELETE_GAME, ID_REMOVE_DELETED_GAMES}) {
        OnCommand(command, [this](unsigned id) { RunCommand(id); });
        // Any state other than 1 disables the command.
        OnUpdate(command, [this](CCmdUI& ui) { ui.Enable(m_model.CommandState(ui.m_nID) == 1); });
    }
}

CChessDBList::~CChessDBList()
{
    // The image list goes before the window that draws with it.
    SetImageList(nullptr);
}

void CChessDBList::AddColumns()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int inserted = ScaleX(kInsertedColumnWidth);
    for (int column = 0; column < kGamesListColumnCount; ++column) {
        const CGamesListColumn& info = GetGamesListColumn(column);
        const std::wstring title = FindResourceString(m_chain, info.m_titleId).value_or(info.m_title);
        // The sample text sets the width, with one and a half times the scaled margin added: a
        // margin of 8 gives 12 more pixels.
        int width = dc.GetTextExtent(wxString(info.m_sample)).x + inserted * 3 / 2;
        if (column == kColumnMedals) width += 2 * MedalHeight();
        // Columns not shown are still inserted, with width 0, so that column numbers keep matching
        // the model's.
        InsertColumn(title, info.m_shown ? width : 0);
    }
    ResetColumnState(GetColumnCount());
}

void CChessDBList::SetRowCount(int count)
{
    SetItemCount(count);
    FitColumnsToContents();
    // The follower is told last, when the list already has its new count and column widths.
    if (m_followRowCount) m_followRowCount(count);
}

bool CChessDBList::SetFont(const wxFont& font)
{
    const bool changed = CListCtrlEx::SetFont(font);
    // The bold and struck-out fonts derive from the list font, so they must be rebuilt before the
    // columns are measured again.
    MakeFonts();
    FitColumnsToContents();
    return changed;
}

void CChessDBList::MakeFonts()
{
    m_struckFont = GetFont();
    m_struckFont.SetStrikethrough(true);
    if (!CreateBoldFont(m_boldFont, GetFont())) m_boldFont = GetFont().Bold();
}

// Returns the image index for a set of medals, or -1 for none. Each distinct set is drawn once, on
// first use, and its index is remembered, so repainting does not make the image list grow.
int CChessDBList::MedalImage(uint32_t medals) const
{
    if (medals == 0) return -1;
    if (const auto found = m_medalImageOf.find(medals); found != m_medalImageOf.end()) return found->second;
    const int height = MedalHeight();
    const int index = m_medalImages->Add(CreateMedalBitmap(medals, wxRect(0, 0, 2 * height, height)));
    m_medalImageOf.emplace(medals, index);
    return index;
}

CListCell CChessDBList::GetCell(int row, int column) const
{
    CListCell cell;
    cell.m_text = m_model.GetCellText(row, column);
    if (column == kColumnMedals) cell.m_image = MedalImage(m_model.GetRowMedals(row));
    // Deleted games stay in the list, struck out and grey, until they are removed.
    if (m_model.IsRowDeleted(row)) {
        cell.m_font = m_struckFont;
        cell.m_textColour = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    }
    return cell;
}

std::wstring CChessDBList::WidestCellText(int column) const
{
    CGameDatabase* database = m_model.GetDatabase();
    if (column != kColumnNumber || database == nullptr) return {};
    // Game numbers can exceed the number of rows when only some games are listed. With 40 rows
    // from 1200 games, the column must fit "1200" and not just "40".
    return std::to_wstring(std::max(database->GetGameCount(), m_model.GetRowCount()));
}

// Draws title rows as one bold line across the columns. Other rows return false and are not
// painted here.
bool CChessDBList::DrawRow(wxDC& dc, int row, const wxRect& rect, bool selected)
{
    if (m_model.GetRowKind(row) != GamesListRowKind::Text) return false;
    const wxColour background = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
        : IsBlendedRow(row)              ? GetAlternateRowColor()
                                         : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(rect);
    const wxFont oldFont = dc.GetFont();
    const wxColour oldText = dc.GetTextForeground();
    dc.SetFont(m_boldFont);
    dc.SetTextForeground(ReadableOn(
        wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT), background));
    // The title may run past the last column up to the window's edge. The 1 is added because a
    // wxRect's right and bottom edges are inclusive, while the CRect below excludes them.
    const int right = std::max(GetClientSize().x, rect.GetRight() + 1);
    CRect text(rect.x + rect.height / 4, rect.y, right, rect.GetBottom() + 1);
    const std::wstring title = m_model.GetRowTitle(row);
    if (HasFigurines(title)) {
        // Figurines come from their own font, run by run, on the row's colour.
        const int height = dc.GetCharHeight();
        // Figurine text is centred by hand: a row 20 high with characters 14 high starts 3 pixels
        // down. If the text is higher than the row, it starts at the top and is cut at the bottom.
        text.top = rect.y + std::max(0, (rect.height - height) / 2);
        text.bottom = std::min(rect.GetBottom() + 1, text.top + height);
        dc.SetTextBackground(background);
        DrawFigurineText(dc, title, text, DT_NOPREFIX | DT_SINGLELINE, wxNullFont);
    } else {
        DrawTextFlags(dc, title, text, DT_NOPREFIX | DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
    }
    // The device context is shared with the rows drawn next, so its font and text colour are put
    // back.
    dc.SetFont(oldFont);
    dc.SetTextForeground(oldText);
    return true;
}

void CChessDBList::OnActivate(int row) { m_model.OnActivate(row); }

void CChessDBList::OnColumnClick(int column)
{
    try {
        // The busy cursor ends with the try block, so it is already gone when the error message
        // appears.
        wxBusyCursor wait;
        m_model.OnColumnClick(column);
    } catch (const std::exception& failure) {
        if (m_showError) m_showError(MessageOf(failure));
    }
}

void CChessDBList::RunCommand(unsigned command)
{
    try {
        // The sheet and the progress dialog show their own waiting.
        std::optional<wxBusyCursor> wait;
        if (command == ID_DELETE_GAME) wait.emplace();
        m_model.ExecuteCommand(command);
    } catch (const std::exception& failure) {
        // A command that failed may have changed some rows before it threw, so the list is redrawn
        // before the message.
        Refresh();
        if (m_showError) m_showError(MessageOf(failure));
    }
}

void CChessDBList::RedrawRow(int row)
{
    // A negative row stands for no row and is ignored.
    if (row >= 0) RefreshRect(GetRowRect(row));
}

void CChessDBList::SetSortMarker(int column, bool ascending) { GetHeader().SetSortColumn(column, ascending); }

std::optional<CGameHeader> CChessDBList::EditGameData(const CGameHeader& header)
{
    // A replacement function, when set, answers instead of the sheet. An empty result means that
    // no new data was given.
    if (m_editGameData) return m_editGameData(header);
    return CGameDataSheet(this, m_settings, header, m_chain).Ask();
}

void CChessDBList::RunWithProgress(const std::function<void(CProgressSink&)>& work)
{
    if (m_runWithProgress) {
        m_runWithProgress(work);
        // The work must run only once, so the progress dialog is not reached after a replacement
        // has run it.
        return;
    }
    CProgressDialog progress(false, this, {}, m_chain);
    progress.RunModal(work);
}

} // namespace talvorn
