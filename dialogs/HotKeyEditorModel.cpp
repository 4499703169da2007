/*
 * Edits the shortcuts of one command on a working list, m_accels. KeyDown captures a combination,
 * Add checks it against that list and the table before appending it, and Result returns a copy of
 * the command with the edited list. A shortcut the user agrees to take over leaves its entry in
 * the table during Add, not when Result is called.
 */
#include "dialogs/HotKeyEditorModel.h"

namespace talvorn {
namespace {

constexpr unsigned kShiftKey = 16;
constexpr unsigned kControlKey = 17;
constexpr unsigned kAltKey = 18;

// The text with %1 and %2 replaced in one pass.
std::wstring FormatTwo(std::wstring_view format, const std::wstring& first, const std::wstring& second)
{
    // Inserted text isn't scanned again, so a command name that itself contains "%2" comes through
    // unchanged.
    std::wstring text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && (format[i + 1] == L'1' || format[i + 1] == L'2')) {
            text += format[i + 1] == L'1' ? first : second;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

CHotKeyEditorModel::CHotKeyEditorModel(const CHotKeyCommand& command, CHotKeyCommandTable* table,
                                       const CResourceChain& chain)
    : m_command(command), m_table(table), m_chain(chain), m_accels(command.m_accels)
{
    if (!m_accels.empty()) m_selection = 0;
}

bool CHotKeyEditorModel::KeyDown(unsigned virtualKey, bool repeat, bool shift, bool ctrl, bool alt)
{
    // A modifier alone is no shortcut; it counts as a flag of the key pressed with it. On false,
    // an earlier capture stays in place.
    if (repeat || virtualKey == 0 || virtualKey == kShiftKey || virtualKey == kControlKey || virtualKey == kAltKey)
        return false;
    // FVIRTKEY marks the key as a virtual-key code rather than a character. Ctrl+Shift+S gives key
    // 83 with FSHIFT and FCONTROL added.
    uint8_t flags = FVIRTKEY | FNOINVERT;
    if (shift) flags |= FSHIFT;
    if (ctrl) flags |= FCONTROL;
    if (alt) flags |= FALT;
    m_captured = {flags, static_cast<uint16_t>(virtualKey), static_cast<uint16_t>(m_command.m_id)};
    return true;
}

std::wstring CHotKeyEditorModel::CapturedText() const
{
    return m_captured.m_key != 0 ? AccelText(m_captured, m_chain) : std::wstring();
}

bool CHotKeyEditorModel::Add(const CHotKeyQuestions& questions)
{
    if (!CanAdd()) return false;
    const CAcceleratorRecord record = m_captured;
    // The capture is used up whatever happens next, so after a refusal the keys must be pressed
    // again.
    m_captured = {};
    if (FindAccel(m_accels, record) >= 0) {
        if (questions.notify) questions.notify(FindResourceString(m_chain, kStringHotKeyOwnUse).value_or(L""));
        return false;
    }
    if (m_table != nullptr) {
        for (CHotKeyCommand& other : *m_table) {
            const int at = FindAccel(other.m_accels, record);
            if (at < 0) continue;
            const std::wstring question = FormatTwo(FindResourceString(m_chain, kStringHotKeyOtherUse).value_or(L""),
                                                    AccelText(record, m_chain), other.m_text);
            // Without an ask callback the answer counts as No, and neither list changes.
            if (!questions.ask || !questions.ask(question)) return false;
            other.m_accels.erase(other.m_accels.begin() + at);
            break;
        }
    }
    m_accels.push_back(record);
    return true;
}

std::vector<std::wstring> CHotKeyEditorModel::ItemTexts() const
{
    std::vector<std::wstring> texts;
    for (const CAcceleratorRecord& record : m_accels)
        texts.push_back(AccelText(record, m_chain));
    return texts;
}

void CHotKeyEditorModel::Remove()
{
    if (!CanRemove()) return;
    m_accels.erase(m_accels.begin() + m_selection);
    // The selection moves up one entry, from 2 to 1 for example. At 0 it stays on the entry that
    // moved into first place, and becomes -1 only when the list is empty.
    if (m_selection > 0)
        --m_selection;
    else if (m_accels.empty())
        m_selection = -1;
}

CHotKeyCommand CHotKeyEditorModel::Result() const
{
    CHotKeyCommand command = m_command;
    command.m_accels = m_accels;
    // CollectAccelerators joins the lists of all commands, and from then on the id in the record
    // alone ties a shortcut to its command.
    for (CAcceleratorRecord& record : command.m_accels)
        record.m_command = static_cast<uint16_t>(command.m_id);
    return command;
}

} // namespace talvorn
