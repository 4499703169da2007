/*
 * Fills arrays of game numbers from other lists and keeps them right when games leave the
 * database. The live lists read the database's count on each call, so removals need no work there,
 * while an array holds fixed numbers that are right only after RemoveNumbers has run.
 */
#include "databases/GameIndexList.h"

#include "databases/GameDatabase.h"
#include "platform/Exception.h"

#include <algorithm>

namespace talvorn {

CGameNumberArray::CGameNumberArray(const CGameIndexList& source)
{
    const int count = source.GetCount();
    m_numbers.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        m_numbers[static_cast<size_t>(i)] = source.GetAt(i);
}

int CGameNumberArray::GetAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_numbers.size())
        throw CInvalidArgException(L"game list index out of range");
    return m_numbers[static_cast<size_t>(index)];
}

void CGameNumberArray::RemoveNumbers(const int* removed, int count)
{
    if (removed == nullptr || count <= 0) return;
    const int* end = removed + count;
    size_t kept = 0;
    for (const int32_t number : m_numbers) {
        // place - removed is the count of removed numbers below this entry. With removed {2, 5},
        // entry 3 becomes 2, 5 is dropped and 7 becomes 5. kept never passes the entry being read,
        // so the array is compacted in place.
        const int* place = std::lower_bound(removed, end, number);
        if (place != end && *place == number) continue;
        m_numbers[kept++] = number - static_cast<int32_t>(place - removed);
    }
    m_numbers.resize(kept);
}

int CAllGamesList::GetCount() const { return m_database->GetGameCount(); }

int CReversedGamesList::GetCount() const { return m_database->GetGameCount(); }

void MoveGameIndexList(std::unique_ptr<CGameIndexList>& target, std::unique_ptr<CGameIndexList>& source)
{
    MoveOwningPointer(target, source);
}

} // namespace talvorn
