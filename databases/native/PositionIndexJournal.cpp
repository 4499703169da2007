#include "databases/native/PositionIndexJournal.h"

#include "core/util/BinaryStream.h"
#include "databases/native/BigEndianBytes.h"
#include "platform/AtomicFile.h"
#include "platform/FileWriters.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'P', 'J'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeadSize = 4 + 4 + 8 + 4 + 8 + 8 + 4;
// Entries' lengths are blocks and slots; anything longer is damage.
constexpr uint32_t kLongestEntry = 4096;

void Put(std::vector<uint8_t>& out, uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t Get(const uint8_t* bytes, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

void ReadAt(CFile& file, uint64_t offset, uint8_t* out, size_t count)
{
    std::memset(out, 0, count);
    file.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    ReadExact(file, out, count);
}

void WriteAt(CFile& file, uint64_t offset, const uint8_t* bytes, size_t count)
{
    file.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    file.Write(bytes, count);
}

void RemoveJournalFile(const std::wstring& path)
{
    RemoveFile(WideToUtf8(path));
    SyncFolderOf(path);
}

} // namespace

CPositionIndexJournal::CPositionIndexJournal(std::wstring path, const PositionIndexStamp& stamp, CFile& chains,
                                             CFile& slots)
    : m_path(std::move(path)), m_files{&chains, &slots}, m_lengths{chains.GetLength(), slots.GetLength()}
{
    std::vector<uint8_t> head(kMagic, kMagic + 4);
    Put(head, kVersion, 4);
    Put(head, stamp.keySet, 8);
    Put(head, stamp.games, 4);
    Put(head, m_lengths[kChains], 8);
    Put(head, m_lengths[kSlots], 8);
    Put(head, PositionIndexChecksum(head.data(), head.size()), 4);
    // Made under its name afresh, never through what stands there (the
    // journal of an update that is over by now, or a link another user
    // planted). Another user who may write the index may have to undo this
    // update: the journal is shared like the index.
    RequireNoLinkAt(m_path);
    RemoveFile(WideToUtf8(m_path));
    int made = -1;
    if (!CreateSideFileExclusively(m_path, chains.GetFilePath(), &made)) CFileException::ThrowErrno(EEXIST, m_path);
    m_file.Attach(made, m_path);
    try {
        m_file.Write(head.data(), head.size());
        m_file.Flush();
        SyncFolderOf(m_path);
    } catch (...) {
        m_file.Close();
        RemoveJournalFile(m_path);
        throw;
    }
}

void CPositionIndexJournal::Keep(FileKind file, uint64_t offset, uint32_t length)
{
    if (offset >= m_lengths[file] || !m_kept[file].insert(offset).second) return;
    std::vector<uint8_t> old(length);
    ReadAt(*m_files[file], offset, old.data(), old.size());
    m_batch.push_back(file);
    Put(m_batch, offset, 8);
    Put(m_batch, length, 4);
    m_batch.insert(m_batch.end(), old.begin(), old.end());
    ++m_batchEntries;
}

void CPositionIndexJournal::Sync()
{
    if (m_batchEntries == 0) return;
    std::vector<uint8_t> batch;
    Put(batch, m_batchEntries, 4);
    batch.insert(batch.end(), m_batch.begin(), m_batch.end());
    Put(batch, PositionIndexChecksum(batch.data(), batch.size()), 4);
    m_file.SeekToEnd();
    m_file.Write(batch.data(), batch.size());
    m_file.Flush();
    m_batch.clear();
    m_batchEntries = 0;
}

void CPositionIndexJournal::RollBack()
{
    m_file.Close();
    Apply(m_path, nullptr, *m_files[kChains], *m_files[kSlots]);
}

void CPositionIndexJournal::Remove()
{
    m_file.Close();
    RemoveJournalFile(m_path);
}

CPositionIndexJournal::Recovery
CPositionIndexJournal::Recover(const std::wstring& path, const PositionIndexStamp& stamp, CFile& chains, CFile& slots)
{
    return Apply(path, &stamp, chains, slots);
}

CPositionIndexJournal::Recovery CPositionIndexJournal::Apply(const std::wstring& path, const PositionIndexStamp* stamp,
                                                             CFile& chains, CFile& slots)
{
    CFile journal;
    int error = 0;
    // One that stands but cannot be read leaves the files unknown, and so
    // does a link or a file that no writer of the index could have written:
    // it is not applied (the index is written anew).
    if (!journal.TryOpen(path, CFile::modeRead | CFile::modeNoFollow, &error))
        return error == ENOENT ? Recovery::None : Recovery::Damaged;
    struct stat info { };
    if (::fstat(journal.Descriptor(), &info) != 0 ||
        !MayHaveWrittenFor(info.st_uid, {chains.GetFilePath(), slots.GetFilePath()})) {
        journal.Close();
        RemoveJournalFile(path);
        return Recovery::Damaged;
    }
    uint8_t head[kHeadSize] = {};
    const bool whole = ReadExact(journal, head, sizeof head) == sizeof head && std::memcmp(head, kMagic, 4) == 0 &&
        Get(head + 4, 4) == kVersion && Get(head + kHeadSize - 4, 4) == PositionIndexChecksum(head, kHeadSize - 4);
    // Without a stamp the journal is this object's own (a roll back).
    const bool belongs = whole && (!stamp || (Get(head + 8, 8) == stamp->keySet && Get(head + 16, 4) == stamp->games));
    Recovery outcome = !whole ? Recovery::Damaged : belongs ? Recovery::Restored : Recovery::Stale;
    CFile* files[2] = {&chains, &slots};
    const uint64_t lengths[2] = {Get(head + 20, 8), Get(head + 28, 8)};
    // An update only lengthens the files, and keeps only bytes they held:
    // a journal that says otherwise was not written by one, and is not
    // applied (the index is written anew).
    if (belongs && (lengths[kChains] > chains.GetLength() || lengths[kSlots] > slots.GetLength()))
        outcome = Recovery::Damaged;
    if (outcome == Recovery::Restored) {
        std::vector<uint8_t> batch;
        for (;;) {
            uint8_t count[4];
            if (ReadExact(journal, count, 4) != 4) break;
            const uint64_t entries = Get(count, 4);
            batch.assign(count, count + 4);
            bool complete = true;
            for (uint64_t i = 0; i < entries && complete; ++i) {
                uint8_t entry[13];
                complete = ReadExact(journal, entry, sizeof entry) == sizeof entry && entry[0] <= kSlots &&
                    Get(entry + 9, 4) <= kLongestEntry;
                if (!complete) break;
                if (Get(entry + 1, 8) >= lengths[entry[0]]) {
                    outcome = Recovery::Damaged;
                    break;
                }
                batch.insert(batch.end(), entry, entry + sizeof entry);
                const size_t length = static_cast<size_t>(Get(entry + 9, 4));
                batch.resize(batch.size() + length);
                complete = ReadExact(journal, batch.data() + batch.size() - length, length) == length;
            }
            if (outcome == Recovery::Damaged) break;
            uint8_t sum[4];
            if (!complete || ReadExact(journal, sum, 4) != 4 ||
                Get(sum, 4) != PositionIndexChecksum(batch.data(), batch.size()))
                break; // cut short: never acted on
            for (size_t at = 4; at < batch.size();) {
                const uint8_t* entry = batch.data() + at;
                const size_t length = static_cast<size_t>(Get(entry + 9, 4));
                WriteAt(*files[entry[0]], Get(entry + 1, 8), entry + 13, length);
                at += 13 + length;
            }
        }
        for (int file = 0; file < 2 && outcome == Recovery::Restored; ++file) {
            if (files[file]->GetLength() > lengths[file]) files[file]->SetLength(lengths[file]);
            files[file]->Flush();
        }
    }
    journal.Close();
    RemoveJournalFile(path);
    return outcome;
}

} // namespace talvorn
