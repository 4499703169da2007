#pragma once
// The header of a game: everything about it except its moves, and the
// conversions applied to header fields (ECO code, tournament type, round,
// medal keywords, team titles, names written "last, first").

#include "core/chess/ExtraTags.h"
#include "core/chess/GameResult.h"
#include "core/chess/TimeControl.h"
#include "core/util/Date.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace talvorn {

struct CGameEventInfo {
    std::wstring m_name;
    std::wstring m_site;
    CDateRecord m_date;
    int32_t m_type = 0; // kind in bits 0-4, 0x20 blitz, 0x40 rapid, 0x80 correspondence
    int32_t m_category = 0;
    int32_t m_rounds = 0;
    uint8_t m_complete = 0;
    uint16_t m_extraWord = 0;
    uint8_t m_extraByte = 0;
};

struct CGameTeamInfo {
    std::wstring m_name;
    int32_t m_edition = 0; // shown in Roman numerals; 0 none
    int32_t m_year = 0;    // 0 none
    uint8_t m_season = 0;  // the year names a season running into the next year
    int32_t m_nation = 0;  // index into the list of nations, 0 to 247

    friend bool operator==(const CGameTeamInfo&, const CGameTeamInfo&) = default;
};

class CGameHeader {
public:
    bool operator==(const CGameHeader& other) const;

    std::wstring GetWhite() const { return m_white; }
    std::wstring GetBlack() const { return m_black; }
    std::wstring GetEvent() const { return m_event.m_name; }
    CDateRecord GetDate() const { return m_date; }
    GameResult GetResult() const { return GameResultFromNumber(m_result); }
    void SetResult(GameResult result) { m_result = GameResultNumber(result); }

    std::wstring GetRoundText() const;
    void SetRoundText(std::wstring_view text);

    std::wstring m_white;
    std::wstring m_black;
    std::wstring m_eco;
    CGameEventInfo m_event;
    CGameTeamInfo m_whiteTeam;
    CGameTeamInfo m_blackTeam;
    int32_t m_whiteElo = 0;
    int32_t m_blackElo = 0;
    int32_t m_result = GameResultNumber(GameResult::Ongoing); // the stored number
    CTimeControl m_timeControl;
    CDateRecord m_date;
    int32_t m_round[3] = {0, 0, 0};
    int32_t m_whiteClock = 0;
    int32_t m_blackClock = 0;
    int32_t m_medals = 0;
    CExtraTags m_extraTags;
    uint8_t m_resultReason = 0; // 1: the result came from a side's time running out
    uint8_t m_deleted = 0;
    int32_t m_extraValue = 0;
};

// ECO codes: (index + 1) * 128 + sub-code, index = (letter - 'A') * 100 + number.
int ParseEcoCode(std::wstring_view text);
int EcoCodeUpperBound(std::wstring_view text);
// Empty for codes below 128 (no index).
std::wstring FormatEcoCode(int code);

void ParseTournamentType(CGameEventInfo& event, std::wstring_view text);
std::wstring FormatTournamentType(const CGameEventInfo& event);

int MedalBitFromKeyword(std::wstring_view keyword);
std::wstring MedalKeywordOfBit(int bits);
int ParseMedalKeywords(std::wstring_view text);
std::wstring FormatMedalKeywords(int bits);

std::wstring FormatTeamTitle(const CGameTeamInfo& team);
// "last, first" into its parts, trimmed; without a comma (or with one first)
// the whole text is the last name. SplitNameAtComma gives each part an
// upper-case first letter, as the binary game forms store names.
void SplitNameAtComma(std::wstring_view name, std::wstring& firstName, std::wstring& lastName);
// The same split with the letters as typed, as the native name files keep them.
void SplitNameAtCommaAsTyped(std::wstring_view name, std::wstring& firstName, std::wstring& lastName);

} // namespace talvorn
