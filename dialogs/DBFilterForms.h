#pragma once
// The database filter sheet's pages without their windows: the values each
// page's controls show, loaded from and stored into the header search mask,
// the name lists of the first page's drop-downs (each fetched once per
// sheet), and whether the sheet's "clear" command has something to clear.

#include "dialogs/GameDataForms.h"
#include "databases/HeaderSearchMask.h"
#include "platform/CommandTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CGameDatabase;

// Control ids and limits of the filter pages.
enum DBFilterId : int {
    kDBFilterCaptionString = 57344,
    kDBFilterPageTemplate = 183,
    kAddDBFilterPageTemplate = 330,
    kDBFilterToolBar = 175,
    kDBFilterBitmap = 444,
    kFilterWhite = 1100,
    kFilterBlack = 1101,
    kFilterIgnoreColours = 1102,
    kFilterEvent = 1103,
    kFilterSite = 329,
    kFilterRatingMode = 1105,
    kFilterRatingFrom = 1106,
    kFilterRatingTo = 1107,
    kFilterYearFrom = 1108,
    kFilterYearTo = 1109,
    kFilterEcoFrom = 331,
    kFilterEcoTo = 332,
    kFilterBlackWins = 1110,
    kFilterDraw = 1111,
    kFilterWhiteWins = 1112,
    kFilterPosition = 1145,
};

inline constexpr int kFilterRatingChars = 4;
inline constexpr int kFilterYearChars = 4;
inline constexpr int kFilterEcoChars = 3;

// The first page: names, colours, event and place.
struct CDBFilterGameValues {
    std::wstring m_white;
    std::wstring m_black;
    bool m_ignoreColours = false;
    std::wstring m_event; // as typed
    std::wstring m_site;

    static CDBFilterGameValues FromMask(const CHeaderSearchMask& mask);
    // Texts trimmed, the event through SetEvent.
    void ToMask(CHeaderSearchMask& mask) const;
    // Any of the four texts is not empty.
    bool HasText() const;
};

// The rating mode list: "Both", "Any", "White", "Black" with their modes.
std::vector<CListItem> RatingModeItems();

// The second page: ratings, years, ECO range, results and the position box.
// For the online database the ECO range, the rating maximum and the mode are
// not the user's: they show empty (mode "Both") and are not stored.
struct CDBFilterExtendedValues {
    std::wstring m_ratingFrom;
    std::wstring m_ratingTo;
    std::wstring m_yearFrom;
    std::wstring m_yearTo;
    std::wstring m_ecoFrom;
    std::wstring m_ecoTo;
    bool m_blackWins = true;
    bool m_draw = true;
    bool m_whiteWins = true;
    int m_modeIndex = 0; // the selected item of RatingModeItems, -1 none
    bool m_position = false;

    static CDBFilterExtendedValues FromMask(const CHeaderSearchMask& mask, bool online);
    // Online, the ECO range is left as it was, the maximum rating becomes 0
    // and the mode "Both"; otherwise the ECO texts are stored in upper case.
    void ToMask(CHeaderSearchMask& mask, bool online) const;
    // A text is set, the position is searched or a result is left out.
    bool HasCriteria() const;
};
// The second page's criteria as the mask holds them.
bool MaskHasExtendedCriteria(const CHeaderSearchMask& mask);

// The first page's drop-down lists: the database's players (White and Black
// share them), events and sites, each fetched on first need only.
class CFilterNameLists {
public:
    enum Kind : int { kPlayers, kEvents, kSites, kKindCount };

    explicit CFilterNameLists(CGameDatabase* database = nullptr) : m_database(database) { }
    void SetDatabase(CGameDatabase* database);
    // The list of the control's drop-down (White, Black, Event, Place).
    static Kind KindOfControl(int control);
    bool IsLoaded(Kind kind) const { return m_loaded[kind]; }
    // Fetches the names the first time; later calls give the same list.
    const std::vector<std::wstring>& Names(Kind kind);

private:
    CGameDatabase* m_database;
    std::vector<std::wstring> m_names[kKindCount];
    bool m_loaded[kKindCount] = {false, false, false};
};

// Command 1104's enabling: what the first page shows (or the mask's texts
// when it has no window), then the second page's criteria (likewise), then
// the medals page's set.
bool FilterHasSomethingToClear(const CHeaderSearchMask& mask, const CDBFilterGameValues* shownGame,
                               const CDBFilterExtendedValues* shownExtended, uint32_t medals);

} // namespace talvorn
