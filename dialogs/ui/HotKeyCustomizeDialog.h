#pragma once
// "Key Assignments" (template 1210, toolbar 1220): every assignable command
// with its picture and its shortcuts. "Edit hotkeys" (or activating a row)
// opens the editor on the command, "Remove hotkeys" empties its shortcuts.
// The dialog works on its own copy of the command table; OK stores the set.

#include "dialogs/HotKeyCustomizeModel.h"
#include "widgets/ui/HeaderDialog.h"
#include "widgets/ui/ListCtrlEx.h"

#include <wx/imaglist.h>

#include <memory>
#include <optional>

namespace talvorn {

// The command list: column 0 the command with its picture, column 1 its
// shortcuts.
class CHotKeyCommandList : public CListCtrlEx {
public:
    CHotKeyCommandList(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                       CHotKeyCustomizeModel& model, const CResourceChain& chain);

    CListCell GetCell(int row, int column) const override;
    // The commands' pictures cut from their toolbars' strips.
    void BuildImageList();
    const wxImageList* GetImages() const { return m_imageList.get(); }
    // The keys take the width the function names leave, so a command with
    // several keys shows them all where the list has room.
    void GiveKeysTheRestOfTheWidth();

private:
    CHotKeyCustomizeModel& m_model;
    std::unique_ptr<wxImageList> m_imageList;
    std::vector<int> m_imageIndexes;
};

class CHotKeyCustomizeDialog : public CHeaderDialog {
public:
    static constexpr uint32_t kTemplateId = 1210;

    CHotKeyCustomizeDialog(wxWindow* parent, CSettingsStore& settings,
                           const CResourceChain& chain = CResourceChain::Program());

    // The set stored on OK; none after Cancel, which stores nothing.
    std::optional<AccelList> Ask();

    CHotKeyCustomizeModel& Model() { return m_model; }
    CHotKeyCommandList* GetList() const { return m_list; }
    // What edits the selected command: the key editor unless tests replace it.
    void SetCommandEditor(std::function<void(int row)> edit) { m_editCommand = std::move(edit); }

protected:
    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    void EditCommand(int row);
    void LayOut() override;

    CSettingsStore& m_settings;
    CHotKeyCustomizeModel m_model;
    CHotKeyCommandList* m_list = nullptr;
    std::function<void(int row)> m_editCommand;
};

} // namespace talvorn
