#pragma once
// Adds games to a position index whose key set stays as it is: each game is
// listed under every key its tree reaches, at the end of the key's list (the
// games added have the highest numbers). Positions that no key holds are
// left to the search's replay, as before. The key table is read, not
// written, until the stamp that ends an update; the chain and slot files
// are written in place, every block the index already used kept in the
// journal first when one is given.

#include "databases/native/BlockFile.h"
#include "databases/native/PositionIndexJournal.h"
#include "databases/native/PositionIndexStamp.h"
#include "platform/File.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {

class CPositionIndexUpdate {
public:
    // Opens the three files for reading and writing, never through a
    // symbolic link; CFileException when they cannot be opened or make no
    // sense.
    CPositionIndexUpdate(const std::wstring& keys, const std::wstring& chains, const std::wstring& slots);
    ~CPositionIndexUpdate();

    std::optional<PositionIndexStamp> ReadStamp() { return ReadPositionStamp(m_keys); }
    CFile& Chains() { return m_chains.GetFile(); }
    CFile& Slots() { return m_slots.GetFile(); }
    // The descriptors of the key, chain and slot files opened.
    std::array<int, 3> Descriptors() const
    {
        return {m_keys.Descriptor(), m_chains.Descriptor(), m_slots.Descriptor()};
    }
    // Keeps what is written from now on in the journal.
    void SetJournal(CPositionIndexJournal* journal) { m_journal = journal; }

    // Lists the games of [begin, end) of the family (read on up to `threads`
    // threads, 0 as many as worthwhile) under the keys they reach; returns
    // the sum of their fingerprints (see CNativeGameScan).
    uint64_t AddGames(const std::wstring& headerPath, int begin, int end, int threads);

    // Puts the chain and slot files on the device, then the stamp into the
    // key table, which is put on the device too: the update is done. When
    // writing the stamp fails, the old one is written back, but what the
    // device holds of the key table's head is not known (see
    // KeyHeadUnknown).
    void Commit(const PositionIndexStamp& stamp);
    // A Commit failed after it began to write the key table's head: the
    // journal's roll back does not cover the head, so the index must be set
    // aside rather than trusted.
    bool KeyHeadUnknown() const { return m_keyHeadUnknown; }

private:
    // Appends the games to the keys' lists (values ascending).
    void Apply(const std::vector<std::pair<int32_t, std::vector<int>>>& lists);
    // The value of the key (zero-padded to 31 bytes) in the key table, or -1;
    // keys are asked in ascending order.
    int32_t FindValue(const uint8_t* key);
    void ReadKeyRecord(uint64_t index, uint8_t* record);

    CFile m_keys;
    CBlockFile m_chains{kChainBlockSize};
    CBlockFile m_slots{kSlotBlockSize, true};
    CPositionIndexJournal* m_journal = nullptr;
    bool m_keyHeadUnknown = false;
    // The key table's layout, and a window of its records.
    uint64_t m_firstRecord = 0;
    uint64_t m_records = 0;
    uint32_t m_keySize = 0;
    uint64_t m_next = 0; // no key asked for later lies before this record
    std::vector<uint8_t> m_window;
    uint64_t m_windowFirst = 0;
    uint64_t m_windowCount = 0;
};

} // namespace talvorn
