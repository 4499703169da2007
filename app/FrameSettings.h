#pragma once
// The frame's own settings keys that need no window: the game editing
// target's move-entry action and forward mode, and the values the frame keeps
// for owners that take no part in them yet (keep-alive, the book pane's
// choice of the online book and its statistics bar), read at start and
// written back as they were read.

#include "core/util/SettingKeys.h"
#include "core/util/SettingsStore.h"

#include <optional>

namespace talvorn {

class CDescrCmdTarget;

// A missing key or a value that names no action or mode keeps the target's.
void LoadGameCommandSettings(const CSettingsStore& settings, CDescrCmdTarget& commands);
void StoreGameCommandSettings(CSettingsStore& settings, const CDescrCmdTarget& commands);

struct CFrameKeptSettings {
    // The device is kept awake while the program is active; the desktop's
    // power management needs nothing of it, so only the choice is kept.
    bool m_keepAlive = false;
    // Read, never applied: the book pane starts with its own source rather
    // than going online unasked.
    bool m_onlineBook = false;
    // Missing: the book pane's own default.
    std::optional<bool> m_bookStatistics;

    void Load(const CSettingsStore& settings);
    // `onlineBookNow` is the book pane's current choice; without a pane the
    // value read is written back. Goes before the panes store theirs, so a
    // book pane that keeps its statistics bar's key has the last word.
    void Store(CSettingsStore& settings, const bool* onlineBookNow) const;
};

} // namespace talvorn
