/*
 * Turns a play mode into what the Level page shows and the page's entries back into a mode. On the
 * way in, LoadLevelMode reads the mode, LevelTypeOfMode finds its type and PutLevelValues fills
 * the edit texts. On the way out, SaveLevel checks the texts, builds the mode and stores it as a
 * blob. The mode holds milliseconds while the page shows seconds and minutes, so both directions
 * convert. Blitz and Time controls share one mode kind and differ only in the shape of their
 * periods.
 */
#include "dialogs/LevelSettings.h"

#include "dialogs/TimeControlRows.h"
#include "core/util/StringTable.h"

#include <algorithm>

namespace talvorn {

namespace {

constexpr unsigned kStringAll = 109;

std::wstring AllText()
{
    // The literal stands in when the string table gives no text, so a period for all moves still
    // has a word before its slash.
    const std::wstring& text = LoadResourceString(kStringAll);
    return text.empty() ? std::wstring(L"all") : text;
}

// Makes a single period whose move count 0 stands for all moves: Blitz(4, 2) adds {240000, 2000,
// 0}.
CAIMode Blitz(int minutes, int seconds)
{
    CTimeControl timeControl;
    timeControl.Add({minutes * 60000, seconds * 1000, 0});
    return CAIMode::Control(timeControl);
}

// The pairs are moves first, then minutes, while a period takes time, increment and moves in that
// order: {40, 120} becomes {7200000, 0, 40}.
CAIMode Periods(std::initializer_list<std::pair<int, int>> movesMinutes)
{
    CTimeControl timeControl;
    for (const auto& [moves, minutes] : movesMinutes)
        timeControl.Add({minutes * 60000, 0, moves});
    return CAIMode::Control(timeControl);
}

// Shows whole seconds, dropping the rest: 2000 gives +2" and 2500 does too. No increment gives no
// text at all, not +0".
std::wstring IncrementText(const TimeControlPeriod& period)
{
    return period.increment != 0 ? L"+" + std::to_wstring(period.increment / 1000) + L"\"" : std::wstring();
}

bool IsSingleFinalPeriod(const CTimeControl& timeControl)
{
    // The size is tested first, so period 0 is not read from an empty time control.
    return timeControl.GetSize() == 1 && IsFinalPeriod(timeControl.GetAt(0));
}

} // namespace

const std::vector<LevelTypeItem>& LevelTypeItems()
{
    static const std::vector<LevelTypeItem> items = {
        {kLevelFixedTime, 333, L"Fixed time"},
        {kLevelEasy, 334, L"Easy level"},
        {kLevelBlitz, 335, L"Blitz"},
        {kLevelTimeControls, 336, L"Time controls"},
    };
    return items;
}

CAIMode EmptyLevelMode()
{
    CAIMode mode;
    mode.m_type = 0;
    return mode;
}

// Tells a missing key from a stored blob before decoding, because afterwards the two could not be
// told apart.
CAIMode LoadLevelMode(const CSettingsStore& settings)
{
    // FromBlob turns a missing blob into 5 s per move, which the kernel would
    // then play: the page shows no type instead and writes nothing unasked.
    if (settings.FindEntry(kAIModeKey) == nullptr) return EmptyLevelMode();
    return CAIMode::FromBlob(settings.GetBlob(kAIModeKey));
}

std::optional<LevelType> LevelTypeOfMode(const CAIMode& mode)
{
    switch (mode.m_type) {
    case CAIMode::kFixedDepth: return kLevelEasy;
    case CAIMode::kTimePerMove: return kLevelFixedTime;
    // The shape decides, not the type the mode was saved under: one final period entered as Time
    // controls shows as Blitz.
    case CAIMode::kTimeControl: return IsSingleFinalPeriod(mode.m_timeControl) ? kLevelBlitz : kLevelTimeControls;
    default: return std::nullopt;
    }
}

// The list is built anew on each call, so the caller may change it. The seconds, depths, minutes
// and increments used here all lie within kLevelFieldRanges; a new default outside them would be
// refused by SaveLevel once it is put into the edits.
std::vector<CAIMode> LevelDefaults(LevelType type)
{
    std::vector<CAIMode> defaults;
    switch (type) {
    case kLevelFixedTime:
        for (int seconds : {1, 3, 5, 10, 15, 30, 60})
            defaults.push_back(CAIMode::MoveTime(seconds * 1000));
        break;
    case kLevelBlitz:
        for (const auto& [minutes, seconds] : std::initializer_list<std::pair<int, int>>{{3, 0},
                                                                                         {5, 0},
                                                                                         {10, 0},
                                                                                         {15, 0},
                                                                                         {30, 0},
                                                                                         {4, 2},
                                                                                         {5, 1},
                                                                                         {8, 3},
                                                                                         {15, 5},
                                                                                         {90, 30}})
            defaults.push_back(Blitz(minutes, seconds));
        break;
    case kLevelTimeControls:
        defaults = {Periods({{60, 5}}),
                    Periods({{40, 5}}),
                    Periods({{40, 15}}),
                    Periods({{40, 40}}),
                    Periods({{40, 120}, {20, 60}}),
                    Periods({{40, 120}, {20, 60}, {0, 30}})};
        break;
    case kLevelEasy:
        for (int depth = 1; depth <= 6; ++depth)
            defaults.push_back(CAIMode::Depth(depth));
        break;
    }
    return defaults;
}

std::wstring LevelModeText(const CAIMode& mode)
{
    switch (mode.m_type) {
    case CAIMode::kFixedDepth: return std::to_wstring(mode.m_depth);
    case CAIMode::kTimePerMove: return std::to_wstring(mode.m_moveTime / 1000) + L"\"";
    // Only time controls go on to the code below the switch; the other kinds have returned by
    // then.
    case CAIMode::kTimeControl: break;
    default: return {};
    }
    const CTimeControl& timeControl = mode.m_timeControl;
    // The short form leaves out the move count: 5 minutes with 2000 ms gives 5'+2", where the
    // general form would put "all/" in front.
    if (IsSingleFinalPeriod(timeControl))
        return std::to_wstring(timeControl.GetPeriodMinutes(0)) + L"'" + IncrementText(timeControl.GetAt(0));
    std::wstring text;
    // Joins the periods with commas, so a time control without periods gives an empty text.
    for (int i = 0; i < timeControl.GetSize(); ++i) {
        const TimeControlPeriod& period = timeControl.GetAt(i);
        if (i > 0) text += L",";
        text += period.moves == 0 ? AllText() : std::to_wstring(period.moves);
        text += L"/" + std::to_wstring(timeControl.GetPeriodMinutes(i)) + L"'" + IncrementText(period);
    }
    return text;
}

// The type chooses which fields of the mode are read; the mode's own kind is not checked. Callers
// must therefore pass a type that fits the mode, and for Blitz the mode needs a period 0. Part
// seconds are dropped: a move time of 1500 ms is put in as 1.
void PutLevelValues(LevelType type, const CAIMode& mode, CLevelValues& values)
{
    switch (type) {
    case kLevelFixedTime: values.m_seconds = std::to_wstring(mode.m_moveTime / 1000); break;
    case kLevelBlitz:
        values.m_minutes = std::to_wstring(mode.m_timeControl.GetPeriodMinutes(0));
        values.m_increment = std::to_wstring(mode.m_timeControl.GetPeriodIncrementSeconds(0));
        break;
    case kLevelTimeControls: values.m_periods = mode.m_timeControl; break;
    case kLevelEasy: values.m_depth = std::to_wstring(mode.m_depth); break;
    }
}

const LevelFieldRange& LevelRangeOf(LevelField field)
{
    for (const LevelFieldRange& range : kLevelFieldRanges)
        if (range.m_field == field) return range;
    // All four fields have an entry in the table, so this only gives the function a result on
    // every path. A new LevelField needs its own range, or it would silently get the one for
    // Seconds.
    return kLevelFieldRanges[0];
}

// Strips spaces at both ends, then accepts digits alone and checks the range. For Seconds " 45 "
// gives 45, while "4 5", "-1", "301" and a text of blanks give nullopt. The limit of nine digits
// keeps the number at 999999999 or below, so it fits an int before the range is tested; it counts
// leading zeros too.
std::optional<int> LevelFieldValue(LevelField field, const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(L' ');
    const std::wstring digits = text.substr(first, last - first + 1);
    // Digits only: EditNumber would read "12x" as 12 and a sign as nothing.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return std::nullopt;
    const int value = EditNumber(digits);
    const LevelFieldRange& range = LevelRangeOf(field);
    if (value < range.m_low || value > range.m_high) return std::nullopt;
    return value;
}

std::optional<LevelField> InvalidLevelField(LevelType type, const CLevelValues& values)
{
    // Holds the type's edits in the order they are checked, so with both Blitz texts wrong the
    // answer is Minutes. The pointers lead into `values` and are used only during this call.
    std::vector<std::pair<LevelField, const std::wstring*>> fields;
    switch (type) {
    case kLevelFixedTime: fields = {{LevelField::Seconds, &values.m_seconds}}; break;
    case kLevelBlitz:
        fields = {{LevelField::Minutes, &values.m_minutes}, {LevelField::Increment, &values.m_increment}};
        break;
    case kLevelEasy: fields = {{LevelField::Depth, &values.m_depth}}; break;
    // This type has no number edits to check; SaveLevel tests its period list itself.
    case kLevelTimeControls: break;
    }
    for (const auto& [field, text] : fields)
        if (!LevelFieldValue(field, *text)) return field;
    return std::nullopt;
}

// Every refusal returns before `mode` or the settings are touched, so a failed save leaves both as
// they were. On success only the kind and the chosen type's fields are set; the other fields of
// `mode` keep what the caller passed in.
LevelSaveResult SaveLevel(std::optional<LevelType> type, const CLevelValues& values, CAIMode& mode,
                          CSettingsStore& settings)
{
    if (!type) return LevelSaveResult::NoType;
    if (InvalidLevelField(*type, values)) return LevelSaveResult::OutOfRange;
    // Dereferencing is allowed because InvalidLevelField has just parsed the same texts for this
    // type. Use it only for fields that InvalidLevelField lists under the type being saved.
    const auto number = [](LevelField field, const std::wstring& text) { return *LevelFieldValue(field, text); };
    switch (*type) {
    case kLevelFixedTime:
        mode.m_type = CAIMode::kTimePerMove;
        mode.m_moveTime = number(LevelField::Seconds, values.m_seconds) * 1000;
        break;
    case kLevelBlitz: {
        CTimeControl timeControl;
        timeControl.Add({number(LevelField::Minutes, values.m_minutes) * 60000,
                         number(LevelField::Increment, values.m_increment) * 1000, 0});
        mode.m_type = CAIMode::kTimeControl;
        mode.m_timeControl = timeControl;
        break;
    }
    case kLevelTimeControls:
        // An empty list is refused here, ahead of the first assignment to `mode`.
        if (values.m_periods.IsEmpty()) return LevelSaveResult::NoPeriod;
        mode.m_type = CAIMode::kTimeControl;
        mode.m_timeControl = values.m_periods;
        break;
    case kLevelEasy:
        mode.m_type = CAIMode::kFixedDepth;
        mode.m_depth = number(LevelField::Depth, values.m_depth);
        break;
    }
    const std::vector<uint8_t> blob = mode.ToBlob();
    settings.SetBlob(kAIModeKey, blob.data(), blob.size());
    return LevelSaveResult::Saved;
}

} // namespace talvorn
