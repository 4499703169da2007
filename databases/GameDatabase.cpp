/*
 * Supplies the fallback behaviour of a game store, the sorting of game lists, and the messages for
 * refused writes. A sort by column picks a comparator and goes through SortList to SortGameList,
 * which orders a copy of the numbers and reads headers through a small cache as the comparisons
 * ask for them. An exception from ReadHeader therefore leaves the caller's list as it was.
 */
#include "databases/GameDatabase.h"

#include "databases/ColumnComparators.h"
#include "platform/FileWriters.h"

#include <algorithm>
#include <optional>

namespace talvorn {

void CGameDatabase::GetTextTitle(std::wstring& title, int) { title.clear(); }

std::unique_ptr<CGameIndexList> CGameDatabase::SortList(const CGameIndexList& list, HeaderCompareFn compare)
{
    return SortGameList(*this, list, compare);
}

std::unique_ptr<CGameIndexList> CGameDatabase::SortListByColumn(const CGameIndexList& list, int column, bool ascending)
{
    // Goes through the virtual SortList, so a database that overrides it changes column sorts too.
    return SortList(list, GetColumnComparator(column, ascending));
}

bool CGameDatabase::IsTextRecord(int) { return false; }

// Overwrites the whole record, so nothing of an earlier text stays in the caller's object.
void CGameDatabase::ReadText(CDatabaseText& text, int) { text = CDatabaseText(); }

std::unique_ptr<CGameIndexList> CGameDatabase::FindText(const CHeaderSearchMask&)
{
    return std::make_unique<CEmptyGameList>();
}

void CGameDatabase::Compact(std::vector<int>& removedNumbers, CProgressSink*) { removedNumbers.clear(); }

namespace {

constexpr size_t kMaxCachedHeaders = 4096;

// Direct-mapped: game g lives in slot g mod size, one probe per lookup.
class CHeaderCache {
public:
    CHeaderCache(CGameDatabase& database, size_t size) : m_database(database), m_slots(size) { }

    // The unsigned cast keeps the slot in range even for a negative number.
    size_t SlotOf(int number) const { return static_cast<size_t>(static_cast<uint32_t>(number)) % m_slots.size(); }

    // The reference holds only until a Get for another number in the same slot overwrites the
    // header.
    const CGameHeader& Get(int number)
    {
        Slot& slot = m_slots[SlotOf(number)];
        if (!slot.valid || slot.number != number) {
            // Marked invalid first: if ReadHeader throws, the half-filled header is not taken for
            // the old game later.
            slot.valid = false;
            slot.header = CGameHeader();
            m_database.ReadHeader(slot.header, number);
            slot.number = number;
            slot.valid = true;
        }
        return slot.header;
    }

private:
    struct Slot {
        bool valid = false;
        int number = -1;
        CGameHeader header;
    };
    CGameDatabase& m_database;
    std::vector<Slot> m_slots;
};

} // namespace

std::unique_ptr<CGameNumberArray> SortGameList(CGameDatabase& database, const CGameIndexList& list,
                                               HeaderCompareFn compare)
{
    auto sorted = std::make_unique<CGameNumberArray>(list);
    std::vector<int32_t>& numbers = sorted->Numbers();
    // Also keeps the cache from having zero slots, which would make SlotOf divide by zero.
    if (numbers.size() < 2) return sorted;
    CHeaderCache cache(database, std::min(numbers.size(), kMaxCachedHeaders));
    std::sort(numbers.begin(), numbers.end(), [&](int32_t p, int32_t q) {
        int result;
        if (cache.SlotOf(p) == cache.SlotOf(q)) {
            if (p == q) return false;
            // A copy, since the second Get reuses the slot: with 4096 slots, games 5 and 4101 both
            // live in slot 5. In the other branch the slots differ and references are enough.
            const CGameHeader first = cache.Get(p);
            result = compare(first, cache.Get(q));
        } else {
            const CGameHeader& first = cache.Get(p);
            result = compare(first, cache.Get(q));
        }
        // The tie on the number makes the order total, so std::sort, which is not stable, still
        // gives one fixed result.
        return result != 0 ? result < 0 : p < q;
    });
    return sorted;
}

std::wstring CDatabaseChangedException::GetMessageText() const
{
    const size_t slash = m_path.find_last_of(L'/');
    const std::wstring name = slash == std::wstring::npos ? m_path : m_path.substr(slash + 1);
    return name +
        L" was changed by another program since it was read. It has been read again, and nothing was "
        L"written.";
}

void TransferDatabaseOwnership(std::unique_ptr<CGameDatabase>& target, std::unique_ptr<CGameDatabase>& source)
{
    MoveOwningPointer(target, source);
}

void ReleaseGameDatabase(std::unique_ptr<CGameDatabase>& database) { database.reset(); }

namespace {

// Cuts at either slash or a drive colon, so C:club.krh gives club.krh; a bare name comes back
// whole.
std::wstring DatabaseName(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"\\/:");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

} // namespace

std::wstring CGameDatabase::DescribeReadOnly() { return ReadOnlyDatabaseMessage(GetPath()); }

std::wstring ReadOnlyDatabaseMessage(const std::wstring& path)
{
    return DatabaseName(path) + L" is read-only: nothing can be written into it.";
}

std::wstring ReadOnlyDatabaseMessage(const std::wstring& path, const std::vector<std::wstring>& files)
{
    const std::optional<std::wstring> reason = DescribeWhyNotWritable(files);
    if (!reason) return ReadOnlyDatabaseMessage(path);
    return DatabaseName(path) + L" is read-only: " + *reason + L".";
}

} // namespace talvorn
