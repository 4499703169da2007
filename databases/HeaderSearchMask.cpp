/*
 * Holds the criteria of a game search and puts them to three uses: storing them in a stream,
 * packing them into an online request, and testing one game header. Save and Load must treat the
 * same fields in the same order, because nothing in the stream names them. MatchesHeader first
 * judges names, ratings and result together for each orientation of the players; the criteria
 * after that can only reject. Texts left empty and limits left at 0 restrict nothing. The position
 * is stored and sent, but MatchesHeader does not test it.
 */
#include "databases/HeaderSearchMask.h"

#include "core/binary/PositionBlocks.h"
#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/SearchFolding.h"
#include "core/util/SizedBlock.h"
#include "core/util/StreamStrings.h"
#include "core/util/TextUtilities.h"
#include "databases/PlayerNameRule.h"

#include <algorithm>

namespace talvorn {

namespace {

// u32 byte count with the terminating zero, the bytes, the zero.
void WriteLongString(CFile& stream, const std::wstring& text, unsigned codePage)
{
    std::string bytes = WideToCodePage(text, codePage);
    // The text ends at its first zero character, as it will for the reader. Without one, find
    // gives npos and min keeps the full size.
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    WriteRaw32(stream, static_cast<uint32_t>(bytes.size() + 1));
    bytes.push_back('\0');
    stream.Write(bytes.data(), bytes.size());
}

std::wstring ReadLongString(CFile& stream, unsigned codePage)
{
    // Limiting the stored length to the bytes left keeps a damaged count from asking for a huge
    // buffer.
    const uint64_t count = std::min<uint64_t>(ReadRaw32(stream), GetBytesLeft(stream));
    std::string bytes(static_cast<size_t>(count), '\0');
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return CodePageToWide(bytes, codePage);
}

bool ReadFlag(CFile& stream) { return ReadU8(stream) != 0; }

int32_t ReadInt(CFile& stream) { return static_cast<int32_t>(ReadRaw32(stream)); }

std::wstring JoinCommaBlank(std::wstring name)
{
    // Removes one blank after each comma, so "Carlsen, Magnus" is sent as "Carlsen,Magnus". The
    // search resumes behind the comma just handled, so of two blanks one stays.
    for (size_t at = name.find(L", "); at != std::wstring::npos; at = name.find(L", ", at + 1))
        name.erase(at + 1, 1);
    return name;
}

// Exchanges 0 and 2 and keeps 1, which gives the result as seen with the players swapped. Other
// values have no mirror image and pass through unchanged.
int MirroredResult(int result) { return result >= 0 && result <= 2 ? 2 - result : result; }

} // namespace

std::wstring FoldText(std::wstring_view text) { return FoldForSearch(text); }

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) { return StartsWithFolded(text, prefix); }

CHeaderSearchMask::CHeaderSearchMask() { m_position.SetStartPosition(); }

void CHeaderSearchMask::Reset()
{
    // The assignment below replaces the whole object, event texts included, so the position has to
    // be saved first.
    CPosition position = m_position;
    *this = CHeaderSearchMask();
    m_position = position;
}

void CHeaderSearchMask::SetEvent(const std::wstring& text)
{
    m_event = TrimWhitespace(text);
    m_eventLower = FoldText(m_event);
}

bool CHeaderSearchMask::IsResultRestricted() const
{
    if (m_results == kMaskAllResults) return false;
    if (!m_ignoreColours) return true;
    int bits = m_results;
    // With colours ignored, black wins and draws (3) grow to 7 and restrict nothing, while white
    // wins alone (4) become 5 and still shut out draws.
    if (bits & (kMaskBlackWins | kMaskWhiteWins)) bits |= kMaskBlackWins | kMaskWhiteWins;
    return bits != kMaskAllResults;
}

bool CHeaderSearchMask::IsAnyCriterionSet() const
{
    // m_ignoreColours and m_ratingMode are left out because they only change how other criteria
    // are applied.
    return m_ratingMin != 0 || m_ratingMax != 0 || m_yearFrom != 0 || m_yearTo != 0 || !m_ecoFrom.empty() ||
        !m_ecoTo.empty() || !m_event.empty() || !m_site.empty() || !m_white.empty() || !m_black.empty() ||
        IsResultRestricted() || m_eventDate != 0 || m_round != 0 || m_subRound != 0 || m_medals != 0;
}

void CHeaderSearchMask::Save(CFile& stream) const
{
    // Any change to the order or width of these fields must be made in Load as well, and makes
    // streams stored earlier unreadable.
    WriteU8(stream, m_enabled ? 1 : 0);
    WriteLongString(stream, m_white, kCodePageUtf8);
    WriteLongString(stream, m_black, kCodePageUtf8);
    WriteU8(stream, m_ignoreColours ? 1 : 0);
    WriteRaw32(stream, static_cast<uint32_t>(m_results));
    WriteLongString(stream, m_event, kCodePageUtf8);
    WriteLongString(stream, m_site, kCodePageUtf8);
    for (const int32_t value : {m_yearFrom, m_yearTo, m_ratingMin, m_ratingMax, m_ratingMode})
        WriteRaw32(stream, static_cast<uint32_t>(value));
    WriteWordLengthString(stream, m_ecoFrom, kCodePageUtf8);
    WriteWordLengthString(stream, m_ecoTo, kCodePageUtf8);
    WriteU8(stream, m_positionSearch ? 1 : 0);
    // The setup block is present only when the flag before it is 1; Load relies on that flag to
    // know whether to read one.
    if (m_positionSearch) WriteSetupBlock(stream, m_position);
    WriteRaw32(stream, static_cast<uint32_t>(m_medals));
}

void CHeaderSearchMask::Load(CFile& stream)
{
    m_enabled = ReadFlag(stream);
    m_white = ReadLongString(stream, kCodePageUtf8);
    m_black = ReadLongString(stream, kCodePageUtf8);
    m_ignoreColours = ReadFlag(stream);
    m_results = ReadInt(stream);
    // Goes through SetEvent so that the folded copy used by MatchesHeader is rebuilt with the
    // text.
    SetEvent(ReadLongString(stream, kCodePageUtf8));
    m_site = ReadLongString(stream, kCodePageUtf8);
    m_yearFrom = ReadInt(stream);
    m_yearTo = ReadInt(stream);
    m_ratingMin = ReadInt(stream);
    m_ratingMax = ReadInt(stream);
    m_ratingMode = ReadInt(stream);
    m_ecoFrom = ReadWordLengthString(stream, kCodePageUtf8);
    m_ecoTo = ReadWordLengthString(stream, kCodePageUtf8);
    m_positionSearch = ReadFlag(stream);
    // An unreadable setup block leaves the start position with the search flag still set. When the
    // flag is false, m_position keeps the value it had before Load.
    if (m_positionSearch && !ReadSetupBlock(stream, m_position)) m_position.SetStartPosition();
    m_medals = ReadInt(stream);
}

void CHeaderSearchMask::WriteOnlineQuery(CFile& stream) const
{
    CSizedBlockWriter block(stream);
    WriteU8(stream, 1);
    WriteLongString(stream, JoinCommaBlank(m_white), kCodePageAnsi);
    WriteLongString(stream, JoinCommaBlank(m_black), kCodePageAnsi);
    WriteLongString(stream, m_event, kCodePageAnsi);
    WriteLongString(stream, m_site, kCodePageAnsi);
    WriteRaw32(stream, static_cast<uint32_t>(m_yearFrom));
    // An open upper year is 0 in the mask but goes out as 3000, so the request carries a real
    // upper limit.
    WriteRaw32(stream, static_cast<uint32_t>(m_yearTo == 0 ? 3000 : m_yearTo));
    WriteRaw32(stream, static_cast<uint32_t>(m_ratingMin));
    WriteRaw32(stream, static_cast<uint32_t>(m_ratingMax));
    WriteRawU16(stream, static_cast<uint16_t>(ParseEcoCode(m_ecoFrom)));
    WriteRawU16(stream, static_cast<uint16_t>(EcoCodeUpperBound(m_ecoTo)));
    // The request has its own result bits, in the opposite order to the mask: white wins 4 becomes
    // 0x10, draw 2 becomes 0x20, black wins 1 becomes 0x40. A mask with all results and nothing
    // else set sends 0x170.
    uint32_t flags = 0x100;
    if (m_positionSearch) flags |= 0x1;
    if (m_results & kMaskWhiteWins) flags |= 0x10;
    if (m_results & kMaskDraw) flags |= 0x20;
    if (m_results & kMaskBlackWins) flags |= 0x40;
    if (m_ignoreColours) flags |= 0x200;
    WriteRaw32(stream, flags);
    // Follows only when flag 0x1 was sent.
    if (m_positionSearch) WriteBoardBlock(stream, m_position);
    block.Close();
}

bool CHeaderSearchMask::PassesRatings(int32_t first, int32_t second) const
{
    // Once either limit is set, a rating of 0 counts as unknown and fails. With a minimum of 2500
    // and no maximum, ratings 2600 and 0 pass kRatingEither but not kRatingBoth. An unknown mode
    // rejects every game, though only when a limit is set.
    if (m_ratingMin == 0 && m_ratingMax == 0) return true;
    const auto inRange = [this](int32_t rating) {
        return rating != 0 && (m_ratingMin == 0 || rating >= m_ratingMin) &&
            (m_ratingMax == 0 || rating <= m_ratingMax);
    };
    switch (m_ratingMode) {
    case kRatingBoth: return inRange(first) && inRange(second);
    case kRatingEither: return inRange(first) || inRange(second);
    case kRatingWhite: return inRange(first);
    case kRatingBlack: return inRange(second);
    default: return false;
    }
}

bool CHeaderSearchMask::PassesResult(int result) const
{
    // Under a restriction, a game whose result is none of the three is rejected. The raw mask bits
    // are tested even with colours ignored, since the caller then tries the mirrored result as
    // well.
    if (!IsResultRestricted()) return true;
    switch (GameResultFromNumber(result)) {
    case GameResult::BlackWins: return (m_results & kMaskBlackWins) != 0;
    case GameResult::Draw: return (m_results & kMaskDraw) != 0;
    case GameResult::WhiteWins: return (m_results & kMaskWhiteWins) != 0;
    default: return false;
    }
}

bool CHeaderSearchMask::MatchesHeader(const CGameHeader& header) const
{
    bool direct;
    bool swapped;
    if (m_white.empty() && m_black.empty()) {
        // Without names the game fits as it stands, and also swapped if colours are ignored, so
        // ratings and result may still match from either side.
        direct = true;
        swapped = m_ignoreColours;
    } else {
        const CPlayerNameRule white(m_white);
        const CPlayerNameRule black(m_black);
        direct = white.Matches(header.m_white) && black.Matches(header.m_black);
        swapped = m_ignoreColours && black.Matches(header.m_white) && white.Matches(header.m_black);
    }
    const int result = header.m_result;
    // Each orientation must pass as a whole; names from one and ratings from the other never
    // combine. In the swapped one, Black's rating comes first and the result is mirrored, because
    // the player searched as White had Black.
    const bool oriented = (direct && PassesRatings(header.m_whiteElo, header.m_blackElo) && PassesResult(result)) ||
        (swapped && PassesRatings(header.m_blackElo, header.m_whiteElo) && PassesResult(MirroredResult(result)));
    if (!oriented) return false;
    if (!m_eventLower.empty() && FoldText(header.m_event.m_name).find(m_eventLower) == std::wstring::npos) return false;
    if (!m_site.empty() && !StartsWithNoCase(header.m_event.m_site, m_site)) return false;
    if (!m_ecoFrom.empty() || !m_ecoTo.empty()) {
        // A game without an ECO code fails as soon as either limit is set. Both limits are
        // inclusive.
        if (header.m_eco.empty() || (!m_ecoFrom.empty() && header.m_eco < m_ecoFrom) ||
            (!m_ecoTo.empty() && header.m_eco > m_ecoTo))
            return false;
    }
    if (m_yearFrom != 0 || m_yearTo != 0) {
        const int32_t year = header.m_date.m_year;
        // A game of unknown year (0) fails any year limit, even one open at the other end.
        if (year == 0 || (m_yearFrom != 0 && year < m_yearFrom) || (m_yearTo != 0 && year > m_yearTo)) return false;
    }
    // All requested medal bits must be present: a mask of 5 accepts medals 7 but not 4.
    if (m_medals != 0 && (header.m_medals & m_medals) != m_medals) return false;
    if (m_round != 0 && header.m_round[0] != m_round) return false;
    if (m_subRound != 0 && header.m_round[1] != m_subRound) return false;
    if (m_eventDate != 0) {
        // An event without a year of its own is judged by the year the game was played.
        const int32_t eventYear =
            header.m_event.m_date.m_year != 0 ? header.m_event.m_date.m_year : header.m_date.m_year;
        if (eventYear != m_eventDate) return false;
    }
    return true;
}

} // namespace talvorn
