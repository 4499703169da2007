#pragma once
// "Training Statistics" (template 210): the tactics training level with its
// medal and name, the totals of all sessions and of the last month with their
// bars of points scored and missed, and "Delete Statistics" (enabled while
// the statistics file exists).

#include "dialogs/TrainingStatisticsForm.h"
#include "widgets/ui/HeaderDialog.h"

#include <functional>
#include <string>

namespace talvorn {

class CIconStatic;
class CResultBar;

inline constexpr uint32_t kTrainingStatisticsTemplate = 210;
inline constexpr uint32_t kTrainingStatisticsToolBar = 392;
inline constexpr uint32_t kTrainingStatisticsBitmap = 449;

enum TrainingStatisticsControl : int {
    kTrainingLevelIcon = 387,
    kTrainingLevelName = 409,
    kTrainingTotalText = 410,
    kTrainingRecentText = 411,
    kTrainingTotalBar = 412,
    kTrainingRecentBar = 413,
};

class CTrainingStatisticsDialog : public CHeaderDialog {
public:
    // The statistics of the file at `path` (the program's "trn.stat"), the
    // recent ones counted up to `today`.
    CTrainingStatisticsDialog(wxWindow* parent, const std::wstring& path, const CDateRecord& today,
                              const CResourceChain& chain = CResourceChain::Program());

    // Reads the file again and shows it.
    void Refresh();
    void OnDeleteStatistics();
    const CTrainingStatisticsForm& Form() const { return m_form; }
    CResultBar* GetTotalBar() const { return m_barTotal; }
    CResultBar* GetRecentBar() const { return m_barRecent; }
    CIconStatic* GetIcon() const { return m_icon; }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;

private:
    void ShowForm();
    void LayOut() override;

    CTrainingStatisticsForm m_form;
    CDateRecord m_today;
    // A file that could not be deleted: a message box.
    std::function<void(const std::wstring&)> m_showError;
    CIconStatic* m_icon = nullptr;
    CResultBar* m_barTotal = nullptr;
    CResultBar* m_barRecent = nullptr;
};

} // namespace talvorn
