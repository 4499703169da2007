/*
 * Carries settings between the store and their holders: the move-entry action and forward mode go
 * to and from the command target, while three further values rest in a struct between Load and
 * Store. Current values serve as defaults on reading, so a missing key changes nothing.
 */
#include "app/FrameSettings.h"

#include "app/DescrCmdTarget.h"

namespace talvorn {

namespace {

// The number may come from a settings file and be anything; only the listed actions pass, so an
// unknown one never reaches the target.
bool IsRememberedAction(int value)
{
    switch (static_cast<MoveEntryAction>(value)) {
    case MoveEntryAction::Ask:
    case MoveEntryAction::Overwrite:
    case MoveEntryAction::ReplaceVariation:
    case MoveEntryAction::NewVariation:
    case MoveEntryAction::ReplaceNext:
    case MoveEntryAction::NewMainLine:
    case MoveEntryAction::FollowVariation: return true;
    default: return false;
    }
}

} // namespace

void LoadGameCommandSettings(const CSettingsStore& settings, CDescrCmdTarget& commands)
{
    const int action = settings.GetInt(kMoveEnterTypeKey, MoveEntryActionNumber(commands.GetRememberedAction()));
    if (IsRememberedAction(action))
        commands.SetRememberedAction(CDescrCmdTarget::RememberedFormOf(static_cast<MoveEntryAction>(action)));
    const int mode = settings.GetInt(kGotoTypeKey, static_cast<int>(commands.GetForwardMode()));
    // Both ends are included; the check relies on the modes between them being numbered without
    // gaps.
    if (mode >= static_cast<int>(ForwardMode::AskAtBranch) && mode <= static_cast<int>(ForwardMode::NotationOrder))
        commands.SetForwardMode(static_cast<ForwardMode>(mode));
}

void StoreGameCommandSettings(CSettingsStore& settings, const CDescrCmdTarget& commands)
{
    settings.SetInt(kMoveEnterTypeKey, MoveEntryActionNumber(commands.GetRememberedAction()));
    settings.SetInt(kGotoTypeKey, static_cast<int>(commands.GetForwardMode()));
}

void CFrameKeptSettings::Load(const CSettingsStore& settings)
{
    m_keepAlive = settings.GetBool(kKeepAliveKey, m_keepAlive);
    m_onlineBook = settings.GetBool(kOnlineBookKey, m_onlineBook);
    // Looks for the entry itself, because GetBool alone cannot tell a missing key from a stored
    // false. The optional stays empty for a missing key, and Store then writes none.
    if (settings.FindEntry(kBookStatisticsKey) != nullptr)
        m_bookStatistics = settings.GetBool(kBookStatisticsKey, false);
}

void CFrameKeptSettings::Store(CSettingsStore& settings, const bool* onlineBookNow) const
{
    settings.SetInt(kOnlineBookKey, (onlineBookNow != nullptr ? *onlineBookNow : m_onlineBook) ? 1 : 0);
    if (m_bookStatistics) settings.SetInt(kBookStatisticsKey, *m_bookStatistics ? 1 : 0);
    settings.SetInt(kKeepAliveKey, m_keepAlive ? 1 : 0);
}

} // namespace talvorn
