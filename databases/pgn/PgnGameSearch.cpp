// Name lists and searches of the PGN database: both scan the tag sections of
// all games in large sequential reads.

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnLexer.h"
#include "core/pgn/PgnPositionScan.h"
#include "core/pgn/PgnReader.h"
#include "databases/HeaderSearchMask.h"
#include "databases/pgn/PgnGameDatabase.h"

#include <algorithm>
#include <cwctype>
#include <set>

namespace talvorn {

namespace {

// The size test comes first because std::equal takes its length from a alone and would read past
// the end of a shorter b. Case is folded one wchar_t at a time by towlower, so the result follows
// the C locale.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// Hands the tag pairs of the game's tag section whose names are among tags
// to store (name index, value), until each name was seen once or the tag
// section ends.
template <class Store>
void ReadWantedTags(std::wstring_view text, const std::vector<std::wstring>& tags, Store store)
{
    PgnLexer lexer(text);
    PgnToken token;
    // The names in tags must differ. With one listed twice, the name loop keeps the last match,
    // the first entry is never marked seen, left stays above 0 and the scan runs on to the end of
    // the tag section.
    std::vector<bool> seen(tags.size(), false);
    size_t left = tags.size();
    int nameIndex = -1;
    bool haveName = false;
    while (left > 0) {
        const int kind = lexer.NextToken(token);
        if (kind == kPgnTagOpen || kind == kPgnSkip) continue;
        if (kind == kPgnTagName) {
            haveName = true;
            nameIndex = -1;
            for (size_t i = 0; i < tags.size(); ++i) {
                if (EqualsNoCase(token.text, tags[i])) nameIndex = static_cast<int>(i);
            }
        } else if (kind == kPgnTagString) {
            // An unwanted name leaves nameIndex at -1, so its value is dropped. Clearing haveName
            // afterwards means a second string without a new name is ignored too.
            if (haveName && nameIndex >= 0) {
                store(nameIndex, token.text);
                // A repeated tag is stored again but counted once. For White and Black, the pairs
                // White "A", White "B", Black "C" take left from 2 to 1, 1 and 0, with three calls
                // of store.
                if (!seen[static_cast<size_t>(nameIndex)]) {
                    seen[static_cast<size_t>(nameIndex)] = true;
                    --left;
                }
            }
            haveName = false;
        } else if (kind != kPgnTagClose) {
            // Any other token ends the tag section, so the moves are not read for a tag the game
            // lacks.
            break;
        }
    }
}

} // namespace

void CPGNGameDatabase::CollectNames(std::vector<std::wstring>& cache, std::initializer_list<std::wstring_view> tags,
                                    std::vector<std::wstring>& names)
{
    // An empty cache means "not read yet", so clearing it after a write is enough to force a new
    // scan. A database that yields no names is scanned on every call.
    if (cache.empty()) {
        InitSanCharClasses();
        const std::vector<std::wstring> wanted(tags.begin(), tags.end());
        std::set<std::wstring> distinct;
        ScanGames([&](int, std::wstring_view text) {
            ReadWantedTags(text, wanted, [&](int, const std::wstring& value) {
                if (!value.empty() && value != L"?") distinct.insert(value);
            });
            return true;
        });
        // std::set<std::wstring> orders by code unit: ordinal and case-sensitive.
        cache.assign(distinct.begin(), distinct.end());
    }
    names = cache;
}

void CPGNGameDatabase::GetPlayerNames(std::vector<std::wstring>& names)
{
    CollectNames(m_players, {L"White", L"Black"}, names);
}

void CPGNGameDatabase::GetEventNames(std::vector<std::wstring>& names) { CollectNames(m_events, {L"Event"}, names); }

void CPGNGameDatabase::GetSiteNames(std::vector<std::wstring>& names) { CollectNames(m_sites, {L"Site"}, names); }

// Search fills a header from these tags alone, so a criterion that MatchesHeader tests needs its
// tag here, or it would be compared with an unset field.
std::vector<std::wstring> GetRequiredPgnTags(const CHeaderSearchMask& mask)
{
    std::vector<std::wstring> tags;
    if (!mask.m_white.empty() || !mask.m_black.empty()) {
        // With colours ignored, a name given for one side may match the other, so m_white alone
        // asks for both White and Black.
        if (!mask.m_white.empty() || mask.m_ignoreColours) tags.emplace_back(L"White");
        if (!mask.m_black.empty() || mask.m_ignoreColours) tags.emplace_back(L"Black");
    }
    if (!mask.m_site.empty()) tags.emplace_back(L"Site");
    if (!mask.GetEvent().empty()) tags.emplace_back(L"Event");
    if (mask.m_yearFrom != 0 || mask.m_yearTo != 0) tags.emplace_back(L"Date");
    if (mask.m_ratingMin != 0 || mask.m_ratingMax != 0) {
        tags.emplace_back(L"WhiteElo");
        tags.emplace_back(L"BlackElo");
    }
    if (!mask.m_ecoFrom.empty() || !mask.m_ecoTo.empty()) tags.emplace_back(L"ECO");
    if (mask.IsResultRestricted()) tags.emplace_back(L"Result");
    if (mask.m_medals != 0) tags.emplace_back(L"Tags");
    if (mask.m_round != 0 || mask.m_subRound != 0) tags.emplace_back(L"Round");
    if (mask.m_eventDate != 0) {
        // The event year falls back to the game's date.
        tags.emplace_back(L"EventDate");
        // Date is already in the list when a year bound is set; adding it again would break the
        // distinct names ReadWantedTags counts on.
        if (mask.m_yearFrom == 0 && mask.m_yearTo == 0) tags.emplace_back(L"Date");
    }
    return tags;
}

std::unique_ptr<CGameIndexList> CPGNGameDatabase::Search(const CHeaderSearchMask& mask)
{
    if (GetGameCount() == 0) return std::make_unique<CEmptyGameList>();
    if (!mask.m_enabled || (!mask.IsAnyCriterionSet() && !mask.m_positionSearch))
        return std::make_unique<CAllGamesList>(this);
    InitSanCharClasses();
    const CHeaderSearchMask copy = mask;
    const bool headerCriteria = copy.IsAnyCriterionSet();
    const std::vector<std::wstring> wanted = GetRequiredPgnTags(copy);
    auto found = std::make_unique<CGameNumberArray>();
    ScanGames([&](int number, std::wstring_view text) {
        // A search by position alone skips the tag section.
        if (headerCriteria) {
            CGameHeader header;
            ReadWantedTags(text, wanted, [&](int index, const std::wstring& value) {
                // The PGN mark for an unknown value becomes an empty string, so that "?" is not
                // matched as if it were text.
                SetPgnTag(wanted[static_cast<size_t>(index)], value == L"?" ? std::wstring() : value, header);
            });
            if (!copy.MatchesHeader(header)) return true;
        }
        // The position test has to go through the moves, so it runs only on games whose header
        // matched.
        if (copy.m_positionSearch && !PgnGameReachesPosition(text, copy.m_position)) return true;
        found->Add(number);
        return true;
    });
    return found;
}

} // namespace talvorn
