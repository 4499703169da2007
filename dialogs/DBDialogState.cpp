/*
 * Keeps a database, its games list, the list's order and the filter in step with each other.
 * Switching the filter off, accepting a sheet's filter and clearing all end in ApplyFilter, which
 * searches first and replaces list and filter only after the search has returned. OpenDatabase
 * likewise finishes opening before it changes anything. Failures come back as text for the user;
 * an empty string means there is nothing to report, which includes a cancelled open and having no
 * database.
 */
#include "dialogs/DBDialogState.h"

#include "core/util/TextUtilities.h"
#include "databases/FormatFactory.h"
#include "platform/Exception.h"

#include <exception>

namespace talvorn {

namespace {

// The message of an exception from a database, or a plain fallback.
std::wstring ReasonOf(const std::exception& error)
{
    // An own exception with an empty message falls through to what(), and an empty what() to the
    // fixed sentence, so the user is always given some reason.
    if (const auto* own = dynamic_cast<const CException*>(&error)) {
        std::wstring text = own->GetMessageText();
        if (!text.empty()) return text;
    }
    const std::string what = error.what();
    return what.empty() ? std::wstring(L"The database reported an error.") : std::wstring(what.begin(), what.end());
}

} // namespace

void CDBDialogState::SetDatabase(std::unique_ptr<CGameDatabase> database, std::unique_ptr<CGameIndexList> list,
                                 const CHeaderSearchMask& filter, CGamesListOrder order)
{
    m_filter = filter;
    // The old list goes first because it may refer to the old database, which the next assignment
    // destroys.
    m_list.reset();
    m_database = std::move(database);
    m_list = std::move(list);
    m_order = order;
    // The order handed in described a list that was not given, so it is dropped together with
    // building the full list. Without a database a missing list stays null.
    if (m_database != nullptr && m_list == nullptr) {
        m_list = std::make_unique<CAllGamesList>(m_database.get());
        m_order = {};
    }
    m_path = m_database != nullptr ? m_database->GetPath() : std::wstring();
}

std::wstring CDBDialogState::FailureText(const std::wstring& what, const std::wstring& reason) const
{
    return what + L"\n" + reason;
}

std::wstring CDBDialogState::OpenDatabase(const std::wstring& path, const Opener& open)
{
    if (path.empty() || !open) return {};
    std::unique_ptr<CGameDatabase> opened;
    try {
        opened = open(path);
    } catch (const CDatabaseOpenDeclined&) {
        // The user cancelled: the dialog keeps what it shows.
        return {};
    } catch (const std::exception& error) {
        return FailureText(L"The database \"" + path + L"\" could not be opened.", ReasonOf(error));
    }
    if (opened == nullptr)
        return FailureText(L"The database \"" + path + L"\" could not be opened.",
                           L"No database format reads this file.");
    CHeaderSearchMask cleared = m_filter;
    cleared.Reset();
    // The old selection belonged to the previous database's list and means nothing in the new one.
    m_nSelected = -1;
    SetDatabase(std::move(opened), nullptr, cleared);
    // A database that reports no path takes the one it was opened by, so that IsOtherDatabase can
    // still recognise it.
    if (m_path.empty()) m_path = path;
    return {};
}

bool CDBDialogState::FilterRestricts() const { return m_filter.IsAnyCriterionSet() || m_filter.m_positionSearch; }

bool CDBDialogState::IsFilterInForce() const { return m_filter.m_enabled && FilterRestricts(); }

std::wstring CDBDialogState::DescribeListedGames(int listed) const
{
    if (m_database == nullptr) return {};
    const bool searched = IsFilterInForce();
    if (listed == 0) return searched ? L"no game found" : L"no games";
    return std::to_wstring(listed) + (listed == 1 ? L" game" : L" games") + (searched ? L" found" : L"");
}

std::wstring CDBDialogState::PressFilter(bool& switchedOff)
{
    switchedOff = IsFilterInForce();
    if (!switchedOff) return {};
    // Only the enabled flag is cleared. The criteria stay in the filter, so afterwards
    // FilterRestricts is still true while IsFilterInForce is false.
    CHeaderSearchMask off = m_filter;
    off.m_enabled = false;
    return ApplyFilter(off);
}

std::wstring CDBDialogState::AcceptSheetFilter(const CHeaderSearchMask& mask)
{
    CHeaderSearchMask accepted = mask;
    // The incoming flag is ignored and worked out afresh: a mask without criteria ends up
    // disabled, and ApplyFilter then lists all games.
    accepted.m_enabled = accepted.IsAnyCriterionSet() || accepted.m_positionSearch;
    return ApplyFilter(accepted);
}

std::wstring CDBDialogState::ClearFilter()
{
    CHeaderSearchMask cleared = m_filter;
    cleared.Reset();
    return ApplyFilter(cleared);
}

std::optional<CHeaderSearchMask> CDBDialogState::QuickFilter(int command, const CGameHeader& header)
{
    const std::wstring white = TrimWhitespace(header.m_white);
    const std::wstring black = TrimWhitespace(header.m_black);
    CHeaderSearchMask mask;
    mask.Reset();
    switch (command) {
    case ID_QUICK_FILTER_WHITE:
    case ID_FILTER_BY_PLAYERS:
        // Only White's name is required, for both commands. With White "A" and an empty Black,
        // filtering by players still gives a mask, with m_black empty.
        if (white.empty()) return std::nullopt;
        mask.m_white = white;
        if (command == ID_FILTER_BY_PLAYERS) mask.m_black = black;
        mask.m_ignoreColours = true;
        return mask;
    case ID_QUICK_FILTER_BLACK:
        if (black.empty()) return std::nullopt;
        // Black's name goes into m_white as well; with colours ignored, both single-player
        // commands build the same kind of mask.
        mask.m_white = black;
        mask.m_ignoreColours = true;
        return mask;
    case ID_QUICK_FILTER_EVENT:
        // The trimmed name only decides whether there is an event at all; SetEvent receives the
        // name as the header holds it.
        if (TrimWhitespace(header.m_event.m_name).empty()) return std::nullopt;
        mask.SetEvent(header.m_event.m_name);
        mask.m_site = TrimWhitespace(header.m_event.m_site);
        return mask;
    default: return std::nullopt;
    }
}

std::wstring CDBDialogState::ApplyFilter(const CHeaderSearchMask& mask)
{
    if (m_database == nullptr) return {};
    CHeaderSearchMask search = mask;
    // The position is fetched anew at each search. Without a position source the mask keeps the
    // position it came with.
    if (search.m_positionSearch && m_position) search.m_position = m_position();
    std::unique_ptr<CGameIndexList> found;
    try {
        // A mask that is disabled or restricts nothing skips the search and lists every game.
        if (search.m_enabled && (search.IsAnyCriterionSet() || search.m_positionSearch))
            found = m_database->Search(search);
        else
            found = std::make_unique<CAllGamesList>(m_database.get());
    } catch (const std::exception& error) {
        return FailureText(L"The database \"" + m_path + L"\" could not be searched.", ReasonOf(error));
    }
    // A search that returns no list counts as one that found nothing, so m_list is not left null.
    if (found == nullptr) found = std::make_unique<CGameNumberArray>();
    // Nothing was changed up to here, so a search that threw has left the old filter, list and
    // order standing together.
    m_filter = search;
    m_list = std::move(found);
    m_order = {};
    return {};
}

int CDBDialogState::CommandState(int command, const CGameHeader* selected) const
{
    const bool held = m_database != nullptr;
    switch (command) {
    case ID_OPEN_DATABASE: return 1;
    case ID_FILTER: return held ? 1 : 0;
    // Tests FilterRestricts and not IsFilterInForce, so the command stays enabled for a filter
    // that PressFilter has switched off.
    case ID_FILTER_OFF: return held && FilterRestricts() ? 1 : 0;
    case ID_QUICK_FILTER_WHITE:
    case ID_QUICK_FILTER_BLACK:
    case ID_FILTER_BY_PLAYERS:
    case ID_QUICK_FILTER_EVENT:
        // Enabling builds the real mask and discards it, so a quick filter is offered exactly when
        // QuickFilter would yield one for this game.
        return held && selected != nullptr && QuickFilter(command, *selected).has_value() ? 1 : 0;
    default: return -1;
    }
}

} // namespace talvorn
