/*
 * Translates between the header search mask and the plain values of two filter pages. FromMask
 * builds a page's values and ToMask writes them back over an existing mask, leaving alone the
 * fields its page does not hold. FilterHasSomethingToClear judges a page by its shown values when
 * it has them and by the mask otherwise. CFilterNameLists stands apart: it caches names from a
 * database pointer it does not own, so SetDatabase must be called when the database changes, as
 * cached names are not fetched again.
 */
#include "dialogs/DBFilterForms.h"

#include "dialogs/NumberText.h"
#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"
#include "databases/GameDatabase.h"

#include <cwctype>

namespace talvorn {

namespace {

std::wstring UpperCase(std::wstring_view text)
{
    std::wstring upper(text);
    for (wchar_t& ch : upper)
        ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
    return upper;
}

std::wstring TextOr(unsigned id, const wchar_t* fallback)
{
    const std::wstring& text = LoadResourceString(id);
    return text.empty() ? std::wstring(fallback) : text;
}

} // namespace

CDBFilterGameValues CDBFilterGameValues::FromMask(const CHeaderSearchMask& mask)
{
    CDBFilterGameValues values;
    values.m_white = mask.m_white;
    values.m_black = mask.GetBlack();
    values.m_ignoreColours = mask.m_ignoreColours;
    values.m_event = mask.GetEvent();
    values.m_site = mask.GetSite();
    return values;
}

void CDBFilterGameValues::ToMask(CHeaderSearchMask& mask) const
{
    // Trimming turns a name of blanks only into an empty one before it reaches the mask.
    mask.m_white = TrimWhitespace(m_white);
    mask.m_black = TrimWhitespace(m_black);
    mask.m_ignoreColours = m_ignoreColours;
    mask.SetEvent(m_event);
    mask.m_site = TrimWhitespace(m_site);
}

bool CDBFilterGameValues::HasText() const
{
    // Looks at the texts untrimmed, so a field holding a single blank counts as text here although
    // ToMask would store it as empty.
    return !m_white.empty() || !m_black.empty() || !m_event.empty() || !m_site.empty();
}

// m_modeIndex is a position in this list, and ToMask falls back to the first item, so "Both" has
// to stay in front.
std::vector<CListItem> RatingModeItems()
{
    return {{TextOr(342, L"Both"), kRatingBoth},
            {TextOr(343, L"Any"), kRatingEither},
            {TextOr(120, L"White"), kRatingWhite},
            {TextOr(121, L"Black"), kRatingBlack}};
}

CDBFilterExtendedValues CDBFilterExtendedValues::FromMask(const CHeaderSearchMask& mask, bool online)
{
    CDBFilterExtendedValues values;
    values.m_blackWins = (mask.m_results & kMaskBlackWins) != 0;
    values.m_draw = (mask.m_results & kMaskDraw) != 0;
    values.m_whiteWins = (mask.m_results & kMaskWhiteWins) != 0;
    values.m_ratingFrom = NumberToEditText(mask.m_ratingMin);
    if (!online) values.m_ratingTo = NumberToEditText(mask.m_ratingMax);
    values.m_yearFrom = NumberToEditText(mask.m_yearFrom);
    values.m_yearTo = NumberToEditText(mask.m_yearTo);
    const auto index = FindItemByData(RatingModeItems(), mask.m_ratingMode);
    // A mode that is not in the list shows as no selection (-1). Storing that again gives item 0,
    // so such a mode becomes "Both" after a round trip.
    values.m_modeIndex = online ? 0 : index.value_or(-1);
    values.m_position = mask.m_positionSearch;
    if (!online) {
        values.m_ecoFrom = mask.m_ecoFrom;
        values.m_ecoTo = mask.m_ecoTo;
    }
    return values;
}

void CDBFilterExtendedValues::ToMask(CHeaderSearchMask& mask, bool online) const
{
    // Changes one bit and keeps the others, so any result bits without a box on the page survive.
    // With only the draw box ticked, the draw bit is set and both win bits are cleared.
    const auto setBit = [&mask](bool on, int bit) {
        mask.m_results = on ? (mask.m_results | bit) : (mask.m_results & ~bit);
    };
    setBit(m_blackWins, kMaskBlackWins);
    setBit(m_draw, kMaskDraw);
    setBit(m_whiteWins, kMaskWhiteWins);
    mask.m_ratingMin = NumberFromEditText(m_ratingFrom);
    mask.m_ratingMax = online ? 0 : NumberFromEditText(m_ratingTo);
    mask.m_yearFrom = NumberFromEditText(m_yearFrom);
    mask.m_yearTo = NumberFromEditText(m_yearTo);
    const std::vector<CListItem> modes = RatingModeItems();
    // Guards the index before it is used: online, -1 and anything past the last item all take item
    // 0.
    const bool picked = !online && m_modeIndex >= 0 && m_modeIndex < static_cast<int>(modes.size());
    mask.m_ratingMode = modes[picked ? static_cast<size_t>(m_modeIndex) : 0].m_data;
    mask.m_positionSearch = m_position;
    if (!online) {
        mask.m_ecoFrom = UpperCase(m_ecoFrom);
        mask.m_ecoTo = UpperCase(m_ecoTo);
    }
}

bool CDBFilterExtendedValues::HasCriteria() const
{
    for (const std::wstring* text : {&m_ratingFrom, &m_ratingTo, &m_yearFrom, &m_yearTo, &m_ecoFrom, &m_ecoTo})
        if (!text->empty()) return true;
    // Three ticked boxes admit every result and so restrict nothing; any other combination counts,
    // even none ticked. The rating mode is not asked, since it only qualifies the rating fields:
    // "White" with both ratings empty is no criterion.
    return m_position || !(m_blackWins && m_draw && m_whiteWins);
}

// The counterpart of HasCriteria for a page without a window; a criterion added to one has to be
// added to the other, or the clear command's state would depend on whether the page was opened.
bool MaskHasExtendedCriteria(const CHeaderSearchMask& mask)
{
    return !mask.m_ecoFrom.empty() || !mask.m_ecoTo.empty() || mask.m_ratingMin != 0 || mask.m_ratingMax != 0 ||
        mask.m_yearFrom != 0 || mask.m_yearTo != 0 || mask.IsResultRestricted() || mask.m_positionSearch;
}

// Names and flags are reset together; a flag left true would make Names return the emptied list
// without fetching. A null database is accepted and gives empty lists.
void CFilterNameLists::SetDatabase(CGameDatabase* database)
{
    m_database = database;
    for (int kind = 0; kind < kKindCount; ++kind) {
        m_names[kind].clear();
        m_loaded[kind] = false;
    }
}

CFilterNameLists::Kind CFilterNameLists::KindOfControl(int control)
{
    switch (control) {
    case kFilterEvent: return kEvents;
    case kFilterSite: return kSites;
    // White and Black both land here, as does any control id not named above.
    default: return kPlayers;
    }
}

const std::vector<std::wstring>& CFilterNameLists::Names(Kind kind)
{
    if (!m_loaded[kind]) {
        // Set before the fetch, so each list is asked for once per database, even if the fetch
        // throws or there is no database. The returned reference is to the cached member, whose
        // contents SetDatabase clears.
        m_loaded[kind] = true;
        if (m_database != nullptr) {
            switch (kind) {
            case kPlayers: m_database->GetPlayerNames(m_names[kind]); break;
            case kEvents: m_database->GetEventNames(m_names[kind]); break;
            default: m_database->GetSiteNames(m_names[kind]); break;
            }
        }
    }
    return m_names[kind];
}

bool FilterHasSomethingToClear(const CHeaderSearchMask& mask, const CDBFilterGameValues* shownGame,
                               const CDBFilterExtendedValues* shownExtended, uint32_t medals)
{
    // Shown values take precedence because they may hold typing that has not been stored in the
    // mask yet.
    const bool gameTexts = shownGame != nullptr ? shownGame->HasText() : CDBFilterGameValues::FromMask(mask).HasText();
    if (gameTexts) return true;
    if (shownExtended != nullptr ? shownExtended->HasCriteria() : MaskHasExtendedCriteria(mask)) return true;
    return medals != 0;
}

} // namespace talvorn
