#pragma once
// The modal progress window of long operations (archive extraction, removing
// deleted games, downloads): the job runs on a worker thread and reports
// through a progress sink; the bar follows it and the dialog closes when the
// job has ended. Cancel only asks the job to stop (its SetPos answers false);
// the window stays until the job returns. Templates 8100 (bar only) and 8102
// (bar and Cancel).

#include "widgets/ui/SmallDialog.h"
#include "core/util/ProgressJob.h"
#include "platform/Resource.h"

#include <atomic>
#include <string>

class wxGauge;

namespace talvorn {

class CProgressDialog : public CSmallDialog {
public:
    static constexpr uint32_t kTemplateId = 8100;
    static constexpr uint32_t kCancellableTemplateId = 8102;
    static constexpr int kGaugeId = 8101;

    // With a title the window has a caption bar showing it, without one none.
    CProgressDialog(bool cancellable, wxWindow* parent, const std::wstring& title = {},
                    const CResourceChain& chain = CResourceChain::Program());
    ~CProgressDialog() override;

    // Runs the job on a worker thread while the dialog shows its progress,
    // and returns once the job has ended: IDOK when it finished, ID_CLOSE
    // after Cancel or when it returned without finishing; an exception the
    // job threw (also after Finish or Cancel) is thrown again here. Once per
    // dialog.
    int RunModal(const CProgressJob::Work& work);

    // What the Cancel button, Esc and closing the window do.
    void Cancel();
    bool IsCancellable() const { return m_cancellable; }
    wxGauge* GetGauge() const { return m_gauge; }
    const CProgressJob& GetJob() const { return m_job; }

private:
    void MakeControls(const CResourceChain& chain);
    // On the UI thread after the worker reported: the bar follows the job,
    // and an ended job closes the window.
    void OnJobChanged();

    CProgressJob m_job;
    std::atomic<bool> m_wakePending{false};
    wxGauge* m_gauge = nullptr;
    bool m_cancellable;
};

} // namespace talvorn
