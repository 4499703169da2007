#pragma once
// The key assignment editor without its window: the key edit's captured
// shortcut, the command's shortcut list with its selection, adding a key
// (refused when the command has it, moved from another command when the
// user agrees) and removing one, and the hardware-keys switch.

#include "dialogs/HotKeyCommandTable.h"

#include <functional>
#include <string>

namespace talvorn {

inline constexpr uint32_t kStringHotKeyOwnUse = 3120;   // "The hotkey is already used for the function"
inline constexpr uint32_t kStringHotKeyOtherUse = 3121; // "The hotkey '%1' is already used for the function '%2'..."

// The editor's messages: a notice, and a Yes/No question (true for Yes).
struct CHotKeyQuestions {
    std::function<void(const std::wstring& text)> notify;
    std::function<bool(const std::wstring& text)> ask;
};

class CHotKeyEditorModel {
public:
    // Edits a copy of the command; the table (may be null) is the list
    // dialog's, from which a conflicting key is removed at once.
    CHotKeyEditorModel(const CHotKeyCommand& command, CHotKeyCommandTable* table, const CResourceChain& chain);

    // A key pressed in the key edit (virtual-key code). Repeats and the
    // modifier keys alone change nothing; false then.
    bool KeyDown(unsigned virtualKey, bool repeat, bool shift, bool ctrl, bool alt);
    const CAcceleratorRecord& GetCaptured() const { return m_captured; }
    std::wstring CapturedText() const;

    bool CanAdd() const { return m_captured.m_key != 0; }
    // Adds the captured key (clearing the edit); false when refused.
    bool Add(const CHotKeyQuestions& questions);

    const AccelList& GetAccels() const { return m_accels; }
    // The shortcut texts the list box shows.
    std::vector<std::wstring> ItemTexts() const;
    int GetSelection() const { return m_selection; }
    void SetSelection(int index) { m_selection = index; }
    bool CanRemove() const { return m_selection >= 0 && m_selection < static_cast<int>(m_accels.size()); }
    // Removes the selected shortcut and selects the one before it (the new
    // first when the first went, none when none is left).
    void Remove();

    // The command with the edited shortcuts, for OK.
    CHotKeyCommand Result() const;
    const CHotKeyCommand& GetCommand() const { return m_command; }

    bool m_allKeys = false; // "Use Hardware Keys"
    void LoadAllKeys(const CSettingsStore& settings) { m_allKeys = settings.GetBool(kAllKeysKey, false); }
    // Stored whenever the editor closes, confirmed or not.
    void StoreAllKeys(CSettingsStore& settings) const { settings.SetInt(kAllKeysKey, m_allKeys ? 1 : 0); }

private:
    CHotKeyCommand m_command;
    CHotKeyCommandTable* m_table;
    const CResourceChain& m_chain;
    CAcceleratorRecord m_captured;
    AccelList m_accels;
    int m_selection = -1;
};

} // namespace talvorn
