/*
 * Finds the handler for a command or its state update by searching the target's tables, and passes
 * a message along a list of targets until one takes it. DoUpdate starts an update through
 * OnCmdMsg; where no handler answers and none called Enable, a second, probing pass for a command
 * handler decides the state.
 */
#include "platform/CmdTarget.h"

namespace talvorn {

void CCmdUI::Enable(bool) { m_bEnableChanged = true; }

void CCmdUI::SetCheck(int) { }

void CCmdUI::SetText(const std::wstring&) { }

bool CCmdUI::DoUpdate(CCmdTarget& target, bool disableIfNoHandler)
{
    m_bEnableChanged = false;
    const bool handled = target.OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) Enable(target.HasCommandHandler(m_nID));
    return handled;
}

void CCmdUIProbe::Enable(bool on)
{
    // The base sets m_bEnableChanged; without it DoUpdate would overwrite a state set by a handler
    // that let routing continue.
    CCmdUI::Enable(on);
    m_enabled = on;
}

void CCmdUIProbe::SetCheck(int check) { m_check = check; }

void CCmdUIProbe::SetText(const std::wstring& text)
{
    m_text = text;
    m_textSet = true;
}

void CCmdTarget::OnCommandRange(unsigned first, unsigned last, CommandHandler handler)
{
    m_commands.push_back({first, last, std::move(handler)});
}

void CCmdTarget::OnUpdateRange(unsigned first, unsigned last, UpdateHandler handler)
{
    m_updates.push_back({first, last, std::move(handler)});
}

bool CCmdTarget::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe) { return HandleOwn(id, code, ui, probe); }

bool CCmdTarget::HandleOwn(unsigned id, int code, CCmdUI* ui, bool probe)
{
    if (code == CN_UPDATE_COMMAND_UI) {
        for (const UpdateEntry& entry : m_updates) {
            // Both ends belong to the range, and the entry registered first wins where ranges
            // overlap.
            if (id < entry.m_first || id > entry.m_last) continue;
            if (!probe && ui != nullptr) entry.m_handler(*ui);
            return true;
        }
        return false;
    }
    for (const CommandEntry& entry : m_commands) {
        if (id < entry.m_first || id > entry.m_last) continue;
        if (!probe) entry.m_handler(id);
        return true;
    }
    return false;
}

bool RouteCmdMsg(std::initializer_list<CCmdTarget*> targets, unsigned id, int code, CCmdUI* ui, bool probe)
{
    const bool updating = code == CN_UPDATE_COMMAND_UI && ui != nullptr && !probe;
    for (CCmdTarget* target : targets) {
        if (target == nullptr) continue;
        // Clears what an earlier target left, so the flag read after the call is this target's own
        // answer.
        if (updating) ui->m_bContinueRouting = false;
        if (!target->OnCmdMsg(id, code, ui, probe)) continue;
        if (!updating || !ui->m_bContinueRouting) return true;
        ui->m_bContinueRouting = false;
    }
    return false;
}

bool IsCommandEnabled(CCmdTarget& target, unsigned id)
{
    // The probe starts enabled, so an update handler that does not call Enable leaves the command
    // enabled.
    CCmdUIProbe probe(id);
    probe.DoUpdate(target, true);
    return probe.m_enabled;
}

} // namespace talvorn
