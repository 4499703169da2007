#include "widgets/ui/ProgressDialog.h"

#include "widgets/ProgressGauge.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/AutoBoldButton.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/button.h>
#include <wx/gauge.h>

namespace talvorn {

namespace {

long ProgressStyle(const std::wstring& title)
{
    // No caption bar without a title.
    return title.empty() ? wxBORDER_RAISED : wxCAPTION | wxBORDER_RAISED;
}

} // namespace

CProgressDialog::CProgressDialog(bool cancellable, wxWindow* parent, const std::wstring& title,
                                 const CResourceChain& chain)
    : CSmallDialog(parent, wxString(title), ProgressStyle(title)), m_cancellable(cancellable)
{
    MakeControls(chain);
    SetEscapeId(wxID_NONE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, ID_CLOSE);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Cancel();
        else
            event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
        Cancel();
    });
}

CProgressDialog::~CProgressDialog()
{
    // A job still running (RunModal left early by a hook) is asked to stop and
    // waited for here, while the members its reports reach are alive; its
    // outcome no longer matters.
    m_job.Cancel();
    try {
        m_job.Join();
    } catch (...) { }
}

void CProgressDialog::MakeControls(const CResourceChain& chain)
{
    const uint32_t id = m_cancellable ? kCancellableTemplateId : kTemplateId;
    if (const auto dialogTemplate = LoadDialogTemplate(chain, id)) {
        CreateDialogControls(*this, *dialogTemplate, BoldOkCancelBindings(), DialogClientLimit(*this, wxSize(0, 0)));
        SnapChildWindowsToGrid(*this);
    }
    m_gauge = dynamic_cast<wxGauge*>(FindWindow(kGaugeId));
    if (m_gauge == nullptr) {
        // Without the template: the bar alone, and Cancel below it.
        m_gauge = new wxGauge(this, kGaugeId, 100, wxPoint(8, 8), wxSize(220, 18));
        int height = 34;
        if (m_cancellable) {
            new wxButton(this, ID_CLOSE, "Cancel", wxPoint(80, 32), wxSize(80, -1));
            height = 70;
        }
        SetClientSize(236, height);
    }
    m_gauge->SetValue(0);
}

void CProgressDialog::Cancel() { m_job.Cancel(); }

int CProgressDialog::RunModal(const CProgressJob::Work& work)
{
    m_job.Start(work, [this] {
        // One queued call at a time however fast the job reports.
        if (!m_wakePending.exchange(true)) CallAfter(&CProgressDialog::OnJobChanged);
    });
    ShowModal();
    // The modal loop ends when the job has ended; should it have been left
    // otherwise, the job is stopped before it is waited for.
    if (!m_job.HasEnded()) m_job.Cancel();
    return m_job.Join() == CProgressJob::Outcome::Finished ? IDOK : ID_CLOSE;
}

void CProgressDialog::OnJobChanged()
{
    m_wakePending = false;
    const CGaugeState state = ScaleToGauge(m_job.GetPosition(), m_job.GetRange());
    if (m_gauge->GetRange() != std::max(state.m_range, 1)) m_gauge->SetRange(std::max(state.m_range, 1));
    m_gauge->SetValue(state.m_position);
    if (!m_job.HasEnded()) return;
    EndDialog(wxID_OK);
}

} // namespace talvorn
