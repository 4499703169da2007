#pragma once
// Adding games to a position index in place changes blocks of its chain
// and slot files that the index as it stood already used (a chain's last
// block, a slot's pairs). Before any of them is written, its old bytes are
// on the device in the journal beside the key table ("<key table>.journal");
// the update ends by writing the key table's stamp and removing the journal.
// A journal found later belongs to an update that did not end: putting its
// bytes back and cutting the files to their old lengths gives the index as
// it stood, whose stamp still says so.
//
// Layout (big-endian): "TVPJ", version 1, the key set and games of the
// stamp it was begun under, the chain and slot files' lengths, an FNV-1a
// checksum of the head; then batches, each a count, the entries (file: 0
// chains, 1 slots; offset; length; the old bytes) and a checksum of the
// batch. A batch cut short by a crash was never acted on.

#include "databases/native/PositionIndexStamp.h"
#include "platform/File.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace talvorn {

class CPositionIndexJournal {
public:
    enum FileKind : uint8_t { kChains = 0, kSlots = 1 };

    // Begins the journal of an update of the files as they are now, under
    // the stamp's key set and games, and puts its head on the device.
    CPositionIndexJournal(std::wstring path, const PositionIndexStamp& stamp, CFile& chains, CFile& slots);

    // Keeps the old bytes of a range about to be written, unless kept
    // already or beyond the file's old length.
    void Keep(FileKind file, uint64_t offset, uint32_t length);
    // Puts what was kept since the last call on the device: the ranges may
    // be written from then on.
    void Sync();
    // Puts every kept range back and cuts the files to their old lengths
    // (after a failed update), then removes the journal.
    void RollBack();
    // The update is done: removes the journal.
    void Remove();

    enum class Recovery {
        None,     // no journal
        Restored, // an update that did not end was undone
        Stale,    // the update had ended (the stamp moved on)
        Damaged,  // a head that makes no sense: what the files hold is unknown
    };
    // Applies the journal at path to the files when it belongs to the key
    // table's stamp (the same key set and games: the update did not end),
    // and removes it whatever it holds.
    static Recovery Recover(const std::wstring& path, const PositionIndexStamp& stamp, CFile& chains, CFile& slots);

private:
    // stamp: nullptr for this object's own journal.
    static Recovery Apply(const std::wstring& path, const PositionIndexStamp* stamp, CFile& chains, CFile& slots);

    std::wstring m_path;
    CFile m_file;
    CFile* m_files[2];
    uint64_t m_lengths[2];
    std::unordered_set<uint64_t> m_kept[2];
    std::vector<uint8_t> m_batch;
    uint32_t m_batchEntries = 0;
};

} // namespace talvorn
