#pragma once
// The Level page without windows: the four level types, their ready-made
// defaults and texts, the type of a stored mode, the values the page's
// controls show for a mode and the mode built back from them.

#include "engineplay/AIMode.h"
#include "core/util/SettingKeys.h"
#include "core/util/SettingsStore.h"

#include <optional>
#include <string>
#include <vector>

namespace talvorn {

// The level types (type combo item data), in the combo's order.
enum LevelType : int { kLevelFixedTime = 0, kLevelBlitz = 1, kLevelTimeControls = 2, kLevelEasy = 3 };
struct LevelTypeItem {
    LevelType m_type;
    unsigned m_stringId;
    const wchar_t* m_text;
};
const std::vector<LevelTypeItem>& LevelTypeItems();

// The mode of no level at all (kind 0): what a missing "AIKernel:AIMode"
// gives the page.
CAIMode EmptyLevelMode();
// The stored mode, or the empty mode when the key is missing.
CAIMode LoadLevelMode(const CSettingsStore& settings);

// The type a mode shows as; none for kind 0 or an unknown kind.
std::optional<LevelType> LevelTypeOfMode(const CAIMode& mode);
std::vector<CAIMode> LevelDefaults(LevelType type);
// The defaults combo's text of a mode ("5'+2\"", "40/120',20/60',all/30'").
std::wstring LevelModeText(const CAIMode& mode);

// The texts of the page's value edits.
struct CLevelValues {
    std::wstring m_seconds;
    std::wstring m_depth;
    std::wstring m_minutes;
    std::wstring m_increment;
    // The tournament editor's periods (type Time controls).
    CTimeControl m_periods;
};
// Puts the mode's values of the type into `values` (others stay).
void PutLevelValues(LevelType type, const CAIMode& mode, CLevelValues& values);

// The page's value edits and the ranges their spin buttons allow.
enum class LevelField { Seconds, Depth, Minutes, Increment };
struct LevelFieldRange {
    LevelField m_field;
    int m_low;
    int m_high;
};
inline constexpr LevelFieldRange kLevelFieldRanges[] = {
    {LevelField::Seconds, 1, 300},
    {LevelField::Depth, 1, 16},
    {LevelField::Minutes, 1, 180},
    {LevelField::Increment, 0, 300},
};
const LevelFieldRange& LevelRangeOf(LevelField field);
// The number of an edit's text when it is a whole number (blanks around it
// allowed) within the field's range.
std::optional<int> LevelFieldValue(LevelField field, const std::wstring& text);
// The first edit of the type whose text is no number within its range.
std::optional<LevelField> InvalidLevelField(LevelType type, const CLevelValues& values);

enum class LevelSaveResult { Saved, NoType, NoPeriod, OutOfRange };
// Builds the mode of the type from the values and writes it under
// "AIKernel:AIMode". Without a type nothing is written; Time controls
// without any period, and a value that is no number within its edit's range
// (InvalidLevelField), are refused with nothing written.
LevelSaveResult SaveLevel(std::optional<LevelType> type, const CLevelValues& values, CAIMode& mode,
                          CSettingsStore& settings);

} // namespace talvorn
