#pragma once
// Ordered lists of game numbers: what searches and sorts return and what the
// games list shows. Every list a database hands out is new and belongs to the
// caller; the two live lists keep a plain pointer to their database and must
// not outlive it.

#include <cstdint>
#include <memory>
#include <vector>

namespace talvorn {

class CGameDatabase;

class CGameIndexList {
public:
    virtual ~CGameIndexList() = default;

    virtual int GetCount() const = 0;
    virtual int GetAt(int index) const = 0;
    // removed: ascending game numbers that have just left the database. Drops
    // every entry found among them and lowers every other entry by the number
    // of removed numbers below it.
    virtual void RemoveNumbers(const int* removed, int count) = 0;
};

// A list held as an array of game numbers.
class CGameNumberArray : public CGameIndexList {
public:
    CGameNumberArray() = default;
    explicit CGameNumberArray(std::vector<int32_t> numbers) : m_numbers(std::move(numbers)) { }
    // Copies the entries of any list.
    explicit CGameNumberArray(const CGameIndexList& source);

    int GetCount() const override { return static_cast<int>(m_numbers.size()); }
    // Throws CInvalidArgException for an index outside 0 .. count - 1.
    int GetAt(int index) const override;
    void RemoveNumbers(const int* removed, int count) override;

    void Add(int number) { m_numbers.push_back(number); }
    std::vector<int32_t>& Numbers() { return m_numbers; }
    const std::vector<int32_t>& Numbers() const { return m_numbers; }

private:
    std::vector<int32_t> m_numbers;
};

// Every game of a database in ascending order, following its live count.
class CAllGamesList : public CGameIndexList {
public:
    explicit CAllGamesList(CGameDatabase* database) : m_database(database) { }
    int GetCount() const override;
    int GetAt(int index) const override { return index; }
    void RemoveNumbers(const int*, int) override { }

private:
    CGameDatabase* m_database;
};

// Every game of a database, the last first.
class CReversedGamesList : public CGameIndexList {
public:
    explicit CReversedGamesList(CGameDatabase* database) : m_database(database) { }
    int GetCount() const override;
    int GetAt(int index) const override { return GetCount() - index - 1; }
    void RemoveNumbers(const int*, int) override { }

private:
    CGameDatabase* m_database;
};

class CEmptyGameList : public CGameIndexList {
public:
    int GetCount() const override { return 0; }
    int GetAt(int) const override { return -1; }
    void RemoveNumbers(const int*, int) override { }
};

// Moves the object held by source into target. When both hold the same
// object (through different holders) only source is emptied; otherwise
// target's previous object is freed.
template <class T>
void MoveOwningPointer(std::unique_ptr<T>& target, std::unique_ptr<T>& source)
{
    if (&target == &source) return;
    if (target.get() == source.get())
        (void)source.release(); // the object stays with target
    else
        target = std::move(source);
}

// MoveOwningPointer for lists.
void MoveGameIndexList(std::unique_ptr<CGameIndexList>& target, std::unique_ptr<CGameIndexList>& source);

} // namespace talvorn
