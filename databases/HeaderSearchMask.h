#pragma once
// The filter record of the whole program: header criteria (names, event,
// site, ECO range, years, ratings, results, medals, round, event date) and
// optionally a position the game must reach. Filter dialogs fill it, every
// database's Search takes it, the online search sends it.

#include "core/chess/GameHeader.h"
#include "core/chess/Position.h"
#include "platform/File.h"

#include <cstdint>
#include <string>

namespace talvorn {

// Result bits.
constexpr int kMaskBlackWins = 1;
constexpr int kMaskDraw = 2;
constexpr int kMaskWhiteWins = 4;
constexpr int kMaskAllResults = 7;

// Rating modes: which ratings must lie in the range.
enum RatingMode : int {
    kRatingBoth = 0,
    kRatingEither = 1,
    kRatingWhite = 2, // the player matched as White
    kRatingBlack = 3, // the player matched as Black
};

class CHeaderSearchMask {
public:
    CHeaderSearchMask();

    // Every field but the search position back to its default.
    void Reset();
    // Keeps the text trimmed, and its lower-case form beside it.
    void SetEvent(const std::wstring& text);

    std::wstring GetBlack() const { return m_black; }
    std::wstring GetEvent() const { return m_event; }
    const std::wstring& GetEventLower() const { return m_eventLower; }
    std::wstring GetSite() const { return m_site; }
    int32_t GetMedals() const { return m_medals; }

    // False when every result passes, also when ignoring colours makes the
    // two wins one (either win bit present counts as both).
    bool IsResultRestricted() const;
    // Any header criterion set; the enabled flag, the exact-event flag and the
    // position search do not count.
    bool IsAnyCriterionSet() const;

    // The persisted form: little-endian integers, UTF-8 strings. Load bounds
    // every length by the bytes left: a short stream reads the missing values
    // as 0, empty or false. Event date, exact event, round, sub-round and the
    // online request value are not stored and keep their values on Load.
    void Save(CFile& stream) const;
    void Load(CFile& stream);
    // The online search request: a sized block of the criteria in the system
    // code page.
    void WriteOnlineQuery(CFile& stream) const;

    // The header rule used where no index answers: names by the player name
    // rule of every database (PlayerNameRule.h; the swapped orientation when
    // colours are ignored, its result mirrored),
    // ratings by mode, results, event as a part, site prefix, ECO range,
    // years, medals, round and sub-round (0 any), event year (the event date's
    // year, else the game date's).
    bool MatchesHeader(const CGameHeader& header) const;

    bool m_enabled = true;
    std::wstring m_white;
    std::wstring m_black;
    std::wstring m_site;
    std::wstring m_ecoFrom;
    std::wstring m_ecoTo;
    int32_t m_yearFrom = 0;
    int32_t m_yearTo = 0;
    int32_t m_ratingMin = 0;
    int32_t m_ratingMax = 0;
    int32_t m_results = kMaskAllResults;
    int32_t m_ratingMode = kRatingBoth;
    bool m_ignoreColours = false;
    int32_t m_medals = 0;
    int32_t m_eventDate = 0;
    bool m_exactEvent = false;
    int32_t m_round = 0;
    int32_t m_subRound = 0;
    bool m_positionSearch = false;
    CPosition m_position;
    int32_t m_onlineRequestValue = 0;

private:
    bool PassesRatings(int32_t first, int32_t second) const;
    bool PassesResult(int result) const;

    // Set only through SetEvent, so the lower-case copy stays in step.
    std::wstring m_event;
    std::wstring m_eventLower;
};

// The form of a text a search compares: case folded by Unicode's rules
// (SearchFolding.h), independent of the locale.
std::wstring FoldText(std::wstring_view text);
// text starts with prefix, letters compared without case as FoldText does.
bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix);

} // namespace talvorn
