/*
 * Shows the training statistics held by m_form in an icon, three texts and two bars, and lets a
 * command delete them. Refresh() and OnDeleteStatistics() both work on the form first and then
 * call ShowForm(), which copies the form's state into the controls. BindControls() records the
 * icon and the bars as they are created; until then the pointers are null, so ShowForm() and
 * LayOut() test them. m_today is fixed at construction and goes to the form with each reading and
 * each deletion.
 */
#include "dialogs/ui/TrainingStatisticsDialog.h"

#include "widgets/ui/MessageBox.h"
#include "dialogs/PlayDialogTexts.h"
#include "dialogs/ui/DataDialogControls.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "views/ui/GraphBar.h"
#include "widgets/ui/DialogHeader.h"
#include "widgets/ui/IconStatic.h"
#include "widgets/ui/LayoutHelpers.h"

#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <utility>

namespace talvorn {

namespace {

// The label of a static; the texts' "\r\n" line breaks become "\n".
void SetLabelOf(wxWindow& parent, int id, std::wstring text)
{
    // Erasing the "\r" moves the "\n" to `at`, where the search goes on: "a\r\nb" is found at 1
    // and becomes "a\nb".
    for (size_t at = text.find(L"\r\n"); at != std::wstring::npos; at = text.find(L"\r\n", at))
        text.erase(at, 1);
    if (auto* label = FindControl<wxStaticText>(parent, id)) label->SetLabel(wxString(text));
}

} // namespace

CTrainingStatisticsDialog::CTrainingStatisticsDialog(wxWindow* parent, const std::wstring& path,
                                                     const CDateRecord& today, const CResourceChain& chain)
    : CHeaderDialog(parent, kTrainingStatisticsTemplate, L"TRAINING_STATISTICS_DIALOG", chain), m_form(path),
      m_today(today)
{
    m_showError = [this](const std::wstring& message) {
        ShowMessageBox(wxString(message), GetTitle(), wxOK | wxICON_EXCLAMATION, this);
    };
    OnCommand(ID_DELETE_STATISTICS, [this](unsigned) { OnDeleteStatistics(); });
    // Asks the form anew at each update, so the command greys once there is nothing left to
    // delete.
    OnUpdate(ID_DELETE_STATISTICS, [this](CCmdUI& ui) { ui.Enable(m_form.CanDelete()); });
}

void CTrainingStatisticsDialog::BindControls(CControlBindings& bindings)
{
    CHeaderDialog::BindControls(bindings);
    bindings.Bind(kTrainingLevelIcon, [this](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
        m_icon = new CIconStatic(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
        return m_icon;
    });
    for (const int id : {kTrainingTotalBar, kTrainingRecentBar})
        bindings.Bind(static_cast<uint16_t>(id),
                      [this, id](wxWindow& owner, const CDialogItemTemplate& item, const wxRect& rect) {
                          // The window belongs to its wx parent; the member set below only refers
                          // to it and must not delete it.
                          auto* bar = new CResultBar(&owner, item.m_id, rect.GetPosition(), rect.GetSize());
                          (id == kTrainingTotalBar ? m_barTotal : m_barRecent) = bar;
                          return bar;
                      });
}

bool CTrainingStatisticsDialog::OnInitDialog()
{
    CHeaderDialog::OnInitDialog();
    // The font is made bold before Refresh() puts in the level's name, so the label is set in its
    // final font.
    if (auto* name = FindControl<wxStaticText>(*this, kTrainingLevelName)) {
        wxFont bold = name->GetFont();
        bold.MakeBold();
        name->SetFont(bold);
    }
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(kTrainingStatisticsToolBar, kTrainingStatisticsBitmap);
    Refresh();
    LayOut();
    return true;
}

void CTrainingStatisticsDialog::Refresh()
{
    {
        // The inner block ends the busy cursor as soon as the form has finished, before the
        // controls are filled.
        wxBusyCursor wait;
        m_form.Refresh(m_today);
    }
    ShowForm();
}

void CTrainingStatisticsDialog::OnDeleteStatistics()
{
    std::wstring error;
    bool deleted = false;
    {
        wxBusyCursor wait;
        deleted = m_form.Delete(m_today, error);
    }
    // The controls and the tool bar are brought up to date whether or not the deletion worked, and
    // before any message, so that the dialog behind the message box already shows the current
    // state.
    ShowForm();
    UpdateToolBarCmdUI();
    if (!deleted && m_showError) m_showError(error);
}

void CTrainingStatisticsDialog::ShowForm()
{
    if (m_icon != nullptr) m_icon->SetIconResource(m_form.GetIconId(), m_chain);
    SetLabelOf(*this, kTrainingLevelName, PlayDialogText(m_chain, m_form.GetLevelNameId()));
    // The string is chosen by period and by the line's solved count, then filled with the same
    // line's figures.
    const auto line = [this](bool recent, const CTrainingStatsLine& stats) {
        return FormatTrainingStatsLine(PlayDialogText(m_chain, TrainingStatsStringId(recent, stats.solved)), stats);
    };
    SetLabelOf(*this, kTrainingTotalText, line(false, m_form.GetTotal()));
    SetLabelOf(*this, kTrainingRecentText, line(true, m_form.GetRecent()));
    // Holds addresses of the form's own lines, so the form must not be refreshed while the loop
    // runs.
    const std::pair<CResultBar*, const CTrainingStatsLine*> bars[] = {{m_barTotal, &m_form.GetTotal()},
                                                                      {m_barRecent, &m_form.GetRecent()}};
    for (const auto& [bar, line] : bars) {
        if (bar == nullptr) continue;
        // Painting is held back while the segments are replaced, so no half-filled bar appears;
        // Refresh() below then repaints it once.
        bar->SetRedraw(false);
        // Without this, a shorter new list would leave old segments behind, since the loop sets
        // only the indexes it has.
        bar->ClearSegments();
        const std::vector<CGraphSegment> segments = line->BarSegments();
        for (size_t i = 0; i < segments.size(); ++i)
            bar->SetSegment(static_cast<int>(i), segments[i].m_value, segments[i].m_fill, segments[i].m_label);
        bar->SetRedraw(true);
        bar->Refresh();
    }
}

void CTrainingStatisticsDialog::LayOut()
{
    // Laid out also before the window manager has placed the dialog: the
    // helpers stretch in the parent's client coordinates.
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    // Eight pixels at 96 dpi, scaled and rounded to the nearest: the 6 is half a step (48 / 8). At
    // 96 dpi 102 * 8 / 96 gives 8, at 144 dpi 150 * 8 / 96 gives 12.
    const int margin = (ScreenDpiX() + 6) * 8 / 96;
    for (CResultBar* bar : {m_barTotal, m_barRecent})
        if (bar != nullptr) StretchToParentRight(*bar, margin);
}

} // namespace talvorn
