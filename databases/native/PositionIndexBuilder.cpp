#include "databases/native/PositionIndexBuilder.h"

#include "core/util/PathHelpers.h"
#include "databases/native/BigEndianBytes.h"
#include "databases/native/ImportIndexNote.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/NativeGameScan.h"
#include "databases/native/PositionIndexJournal.h"
#include "databases/native/PositionIndexParts.h"
#include "databases/native/PositionIndexStamp.h"
#include "databases/native/PositionIndexUpdate.h"
#include "databases/native/PositionIndexWriter.h"
#include "databases/native/PositionRecordSort.h"
#include "databases/native/SearchBooster.h"
#include "databases/native/WriterMarks.h"
#include "platform/AtomicFile.h"
#include "platform/SideFile.h"
#include "platform/FileWriteLock.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WrittenFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr size_t kSortMemory = size_t{24} << 20;
// The index's writer waits long for the database: it runs after an import
// or on its own, never in front of a user.
constexpr std::chrono::seconds kFamilyLockWait{60};
// Reading the games again when some changed while they were read.
constexpr int kAttempts = 3;
constexpr int kBoosterBatch = 1024;

// A family with a file of more than one name (hard links) gets no index
// written anew: the new files would stand under one of its names alone,
// and writers through the others would not keep the game index and the
// booster in step with the games. An index that stands is added to in
// place, which every name shares.
class CLinkedFamilyException : public CLinkedFileException {
public:
    using CLinkedFileException::CLinkedFileException;
    std::wstring GetMessageText() const override
    {
        return m_fileName + L" has " + std::to_wstring(m_names) +
            L" names (hard links), and the position index is written anew by new files that its other names would "
            L"not share. Nothing was written.";
    }
};

// The games changed while they were read: the work is done again.
class CGamesChangedException : public CFileException {
public:
    explicit CGamesChangedException(std::wstring path) : CFileException(genericException, 0, std::move(path)) { }
    std::wstring GetMessageText() const override { return m_fileName + L": the games kept changing while indexed"; }
};

// The files of the family that the index writers write, beside the
// header's real path. A symbolic link that stands under one of their names
// is never followed: writing the index anew replaces it, an update in place
// refuses it. The journal of an update in place is named from the key
// table's real path (WriterMarks.h).
struct IndexPaths {
    explicit IndexPaths(const std::wstring& headerPath)
        : header(headerPath), keys(FindFamilyFile(headerPath, L"rb0")), chains(FindFamilyFile(headerPath, L"rb1")),
          slots(FindFamilyFile(headerPath, L"rb2")), booster(FindFamilyFile(headerPath, L"krb")),
          gameIndex(FindFamilyFile(headerPath, L"krgi")), gameData(FindFamilyFile(headerPath, L"krg")),
          journal(WriterMarkBase(keys) + L".journal")
    { }

    // Every place a writer through some name of the key table may have left
    // its journal: this name's, and the one the key table's attribute names.
    std::vector<std::wstring> Journals() const
    {
        std::vector<std::wstring> journals;
        for (const std::wstring& base : FamilyMarkBases(keys, kIndexJournalAttributeName))
            journals.push_back(base + L".journal");
        return journals;
    }
    void RemoveJournals() const
    {
        for (const std::wstring& path : Journals())
            RemoveFile(WideToUtf8(path));
        ClearUpdateAttribute(keys, kIndexJournalAttributeName);
    }

    std::wstring header, keys, chains, slots, booster, gameIndex, gameData, journal;
};

std::optional<struct stat> StatPath(const std::wstring& path)
{
    struct stat info { };
    if (::stat(WideToUtf8(NativePath(path)).c_str(), &info) != 0) return std::nullopt;
    return info;
}

bool Exists(const std::wstring& path) { return StatPath(path).has_value(); }

// The regular file at path itself, never one a link leads to.
std::optional<struct stat> RegularFileAt(const std::wstring& path)
{
    struct stat info { };
    if (::lstat(WideToUtf8(NativePath(path)).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info;
}

bool AnyLinkAmong(std::initializer_list<const std::wstring*> paths)
{
    for (const std::wstring* path : paths) {
        struct stat info { };
        if (::lstat(WideToUtf8(NativePath(*path)).c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return true;
    }
    return false;
}

void RefuseLinkedFamily(const std::wstring& headerPath)
{
    for (const std::wstring& path : FamilyFilePaths(headerPath)) {
        const auto info = StatPath(path);
        if (info && S_ISREG(info->st_mode) && info->st_nlink > 1)
            throw CLinkedFamilyException(NativePath(path), static_cast<unsigned long>(info->st_nlink));
    }
}

// A database opened read-only completes or undoes what an interrupted
// writer left, under the write lock, before its games are read.
void RepairLeftovers(const std::wstring& headerPath)
{
    if (!HasWriterLeftovers(headerPath)) return;
    CNativeGameDatabase database;
    database.Open(headerPath, false, true);
}

int GameCount(const std::wstring& headerPath) { return CNativeGameScan(headerPath).GetGameCount(); }

// The sums of the fingerprints of [0, split) and [split, end), read on
// threads.
std::pair<uint64_t, uint64_t> FingerprintGames(const std::wstring& headerPath, int split, int end, int threads)
{
    uint64_t sums[2] = {0, 0};
    for (int range = 0; range < 2; ++range) {
        const int from = range == 0 ? 0 : split;
        const int to = range == 0 ? split : end;
        const int parts = PositionIndexThreads(to - from, threads);
        std::vector<uint64_t> partSums(static_cast<size_t>(parts), 0);
        InParts(from, to, parts, [&](int part, int begin, int stop) {
            partSums[static_cast<size_t>(part)] = CNativeGameScan(headerPath).Scan(begin, stop, nullptr);
        });
        for (const uint64_t sum : partSums)
            sums[range] += sum;
    }
    return {sums[0], sums[1]};
}

// An index file open to be marked as written now, and its name for a
// failure.
struct StampedFile {
    int descriptor;
    std::wstring path;
};

// Marks the files as written now, then holds back until a file written
// later would get a later modification time: a game written after the index
// then always leaves the game files newer than the index, which the
// database takes as the index being out of date. The wait is bounded by a
// second and a half. Each is marked through the descriptor of the file this
// writer wrote, never by a name that another user may have put a link or a
// file of theirs under meanwhile.
void StampWriteTimes(const std::vector<StampedFile>& files)
{
    int64_t latest = 0;
    bool wholeSeconds = false;
    for (const StampedFile& file : files) {
        if (::futimens(file.descriptor, nullptr) != 0) CFileException::ThrowErrno(errno, file.path);
        struct stat info { };
        if (::fstat(file.descriptor, &info) != 0) continue;
        latest = std::max(latest, int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec);
        // A file system that keeps whole seconds only.
        wholeSeconds = wholeSeconds || info.st_mtim.tv_nsec == 0;
    }
    if (wholeSeconds) latest += 1000000000;
    for (int waited = 0; waited < 1500; ++waited) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (int64_t{now.tv_sec} * 1000000000 + now.tv_nsec > latest) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The index files an update in place wrote, through the files it opened.
void StampWriteTimes(const CPositionIndexUpdate& update, const IndexPaths& paths)
{
    const std::array<int, 3> open = update.Descriptors();
    StampWriteTimes({{open[1], paths.chains}, {open[2], paths.slots}, {open[0], paths.keys}});
}

// Files written beside the ones they will replace, removed unless kept.
// Each is written under a fresh name, and in a folder other users may
// write that name may hold another file by the time it is opened again or
// renamed: it is opened again and renamed only while it holds the file
// made (see WrittenFile.h).
class CReplacements {
public:
    struct Written {
        std::wstring target;
        std::wstring fresh;
        FileIdentity identity;
    };

    ~CReplacements()
    {
        for (const Written& file : m_files)
            RemoveWrittenFile(file.fresh, file.identity);
    }

    // A new file beside target, whose owner, group and permissions are
    // the old file's, or where there is none (or a link stands there) the
    // header's (header).
    CFile& Add(const std::wstring& target, const struct stat& header)
    {
        RemoveStaleTemporaries(target);
        // Written through the descriptor made, never reopened by a name
        // that another user may fill meanwhile.
        std::wstring fresh;
        const int fd = CreateTemporaryDescriptor(target, 0600, fresh);
        m_open.push_back(std::make_unique<CFile>());
        CFile& file = *m_open.back();
        file.Attach(fd, fresh);
        m_files.push_back({target, fresh, IdentityOfWritten(fd, fresh)});
        if (const auto old = RegularFileAt(target))
            GiveOwnerAndMode(file.Descriptor(), *old, old->st_mode & 07777);
        else
            GiveOwnerAndMode(file.Descriptor(), header, SideFileMode(header.st_mode));
        return file;
    }
    const Written& File(size_t index) const { return m_files[index]; }
    const std::wstring& FreshPath(size_t index) const { return m_files[index].fresh; }

    // Opens written file index again to read and write: refused unless its
    // fresh name still holds it.
    void Reopen(size_t index, CFile& file) const
    {
        const Written& written = m_files[index];
        RequireStillWritten(written.fresh, written.target, written.identity);
        int error = 0;
        if (!file.TryOpen(written.fresh, CFile::modeReadWrite | CFile::modeNoFollow, &error)) {
            if (error == ELOOP) RequireStillWritten(written.fresh, written.target, written.identity);
            CFileException::ThrowErrno(error, written.target);
        }
        RequireSameFileOpen(file.Descriptor(), written.fresh, written.target, written.identity);
    }

    // Puts the files on the device and closes them.
    void Flush()
    {
        for (const auto& file : m_open) {
            file->Flush();
            file->Close();
        }
    }
    // Every written file's fresh name still holds it (else
    // CReplacedWhileWrittenException): checked before the old index goes.
    void RequireAllStillWritten() const
    {
        for (const Written& file : m_files)
            talvorn::RequireStillWritten(file.fresh, file.target, file.identity);
    }
    // Renames each written file over its target, in the order added, each
    // only while its fresh name still holds it.
    void Commit()
    {
        for (const Written& file : m_files)
            PlaceWrittenFile(file.fresh, file.target, file.identity);
        m_files.clear();
    }

private:
    std::vector<Written> m_files;
    std::vector<std::unique_ptr<CFile>> m_open;
};

// Writes the signatures of consecutive games of one part into the booster
// file through a handle of its own; games without one get a zeroed record,
// which rules nothing out.
class CBoosterPart {
public:
    CBoosterPart(const CReplacements& files, size_t booster, int first) : m_next(first)
    {
        files.Reopen(booster, m_file);
    }
    void Add(int number, const BoosterSignature& signature)
    {
        while (m_next < number)
            Put(BoosterSignature());
        Put(signature);
    }
    void FinishAt(int end)
    {
        while (m_next < end)
            Put(BoosterSignature());
        Flush();
    }

private:
    void Put(const BoosterSignature& signature)
    {
        if (m_bytes.empty()) m_first = m_next;
        m_bytes.resize(m_bytes.size() + kBoosterRecordSize);
        EncodeSignature(signature, m_bytes.data() + m_bytes.size() - kBoosterRecordSize);
        if (++m_next - m_first >= kBoosterBatch) Flush();
    }
    void Flush()
    {
        if (m_bytes.empty()) return;
        m_file.Seek(static_cast<int64_t>(kBoosterRecordSize) * (m_first + 1), SeekFrom::Begin);
        m_file.Write(m_bytes.data(), m_bytes.size());
        m_bytes.clear();
    }

    CFile m_file;
    int m_next;
    int m_first = 0;
    std::vector<uint8_t> m_bytes;
};

void WriteBoosterHeader(CFile& file, int games)
{
    uint8_t header[8];
    PutBigEndian(header, static_cast<uint32_t>(games + 1), 4);
    PutBigEndian(header + 4, 1, 2);
    PutBigEndian(header + 6, kBoosterRecordSize, 2);
    file.SeekToBegin();
    file.Write(header, sizeof header);
}

// The game index of games [begin, end): each record's game data offset,
// appended to the file, whose count then covers them.
void WriteGameIndex(CFile& file, const std::wstring& headerPath, int begin, int end)
{
    CNativeHeaderFile headers;
    headers.Open(headerPath, false, true);
    CBufferedFileWriter out(file, 4 + 4 * static_cast<uint64_t>(begin));
    std::vector<NativeRecord> records;
    for (int first = begin; first < end; first += 4096) {
        const int wanted = std::min(4096, end - first);
        const int got = headers.ReadRecords(records, first, wanted);
        for (int i = 0; i < wanted; ++i)
            out.WriteU32(i < got ? records[static_cast<size_t>(i)].gameDataOffset : 0, false);
    }
    out.Finish();
    uint8_t count[4];
    for (int i = 0; i < 4; ++i)
        count[i] = static_cast<uint8_t>(static_cast<uint32_t>(end) >> (8 * i));
    file.SeekToBegin();
    file.Write(count, sizeof count);
}

// Signatures of games [begin, end) for a booster file written anew that
// covers fewer.
void CatchUpBooster(const CReplacements& files, size_t booster, const std::wstring& headerPath, int begin, int end)
{
    CBoosterPart part(files, booster, begin);
    CNativeGameScan(headerPath).Scan(begin, end, [&part](int number, const CGame& game) {
        part.Add(number, BuildGameSignature(game));
    });
    part.FinishAt(end);
    CFile file;
    files.Reopen(booster, file);
    WriteBoosterHeader(file, end);
    // The signatures and the count on the device before the file is renamed
    // into place, as the other files written anew are.
    file.Flush();
}

// The same games give the same name, so that the files do not depend on
// the threads that wrote them.
uint64_t KeySetName(const PositionIndexStamp& stamp)
{
    uint8_t fields[16];
    PutBigEndian(fields, stamp.games, 4);
    PutBigEndian(fields + 4, static_cast<uint32_t>(stamp.plies), 4);
    PutBigEndian(fields + 8, static_cast<uint32_t>(stamp.fingerprint >> 32), 4);
    PutBigEndian(fields + 12, static_cast<uint32_t>(stamp.fingerprint), 4);
    return HashStoredBytes(fields, sizeof fields, 0x5EED);
}

// Writes every file anew from the games; the games are read without the
// database's lock and checked under it before the files replace the old.
PositionIndexCounts Rebuild(const IndexPaths& paths, int plies, int threads)
{
    const auto header = StatPath(paths.header);
    if (!header) CFileException::ThrowErrno(ENOENT, paths.header);
    RefuseLinkedFamily(paths.header);
    // A file of the index that another user keeps (the sticky bit) cannot
    // be replaced: refused, naming its owner, before the games are read.
    for (const std::wstring* target : {&paths.chains, &paths.keys, &paths.booster, &paths.gameIndex, &paths.slots})
        RequireMayRenameOver(NativePath(*target));
    CReplacements files;
    // The key table is renamed last but one and the slot table last: until
    // then the old index (or, once its slot table is gone, none) stands.
    enum { kChains, kKeys, kBooster, kGameIndex, kSlots };
    CFile& chains = files.Add(paths.chains, *header);
    CFile& keys = files.Add(paths.keys, *header);
    CFile& booster = files.Add(paths.booster, *header);
    CFile& gameIndex = files.Add(paths.gameIndex, *header);
    CFile& slots = files.Add(paths.slots, *header);

    const int games = GameCount(paths.header);
    threads = PositionIndexThreads(games, threads);
    WriteBoosterHeader(booster, games);
    CPositionRecordSort sort(paths.keys, kSortMemory, threads);
    std::vector<uint64_t> sums(static_cast<size_t>(threads), 0);
    std::vector<size_t> keySizes(static_cast<size_t>(threads), 1);
    InParts(0, games, threads, [&](int part, int begin, int end) {
        CNativeGameScan scan(paths.header);
        CBoosterPart signatures(files, kBooster, begin);
        std::vector<PositionRecord> records;
        size_t& keySize = keySizes[static_cast<size_t>(part)];
        BoosterSignature signature;
        sums[static_cast<size_t>(part)] = scan.Scan(begin, end, [&](int number, const CGame& game) {
            records.clear();
            CollectGameRecords(game, number, plies, records, &signature);
            signatures.Add(number, signature);
            for (const PositionRecord& record : records) {
                if (record.Flags() & PositionRecord::kWithinPlies) keySize = std::max(keySize, record.KeyLength());
                sort.Add(part, record);
            }
        });
        signatures.FinishAt(end);
        sort.Finish(part);
    });
    WriteGameIndex(gameIndex, paths.header, 0, games);

    PositionIndexStamp stamp;
    stamp.plies = plies;
    stamp.keyGames = static_cast<uint32_t>(games);
    stamp.games = static_cast<uint32_t>(games);
    for (const uint64_t sum : sums)
        stamp.fingerprint += sum;
    stamp.keySet = KeySetName(stamp);
    CPositionIndexWriter writer(keys, chains, slots, *std::max_element(keySizes.begin(), keySizes.end()));
    PositionRecord record;
    while (sort.Next(record))
        writer.Add(record);
    const PositionIndexFileCounts written = writer.Finish(stamp);
    PositionIndexCounts counts;
    counts.positions = written.positions;
    counts.chains = written.chains;
    files.Flush();

    const CFileWriteLock lock(NativePath(paths.header), kFamilyLockWait);
    if (FingerprintGames(paths.header, games, games, threads).first != stamp.fingerprint)
        throw CGamesChangedException(paths.header);
    // Games appended while the others were read are listed now, and the
    // stamp names the state of the games' files the index is current for.
    const int now = GameCount(paths.header);
    {
        CPositionIndexUpdate update(files.FreshPath(kKeys), files.FreshPath(kChains), files.FreshPath(kSlots));
        const std::array<int, 3> open = update.Descriptors();
        const std::array<size_t, 3> opened{kKeys, kChains, kSlots};
        for (size_t i = 0; i < opened.size(); ++i) {
            const CReplacements::Written& written = files.File(opened[i]);
            RequireSameFileOpen(open[i], written.fresh, written.target, written.identity);
        }
        if (now > games) {
            stamp.fingerprint += update.AddGames(paths.header, games, now, threads);
            stamp.games = static_cast<uint32_t>(now);
        }
        stamp.gameFiles = GameFilesStamp(paths.header, paths.gameData);
        update.Commit(stamp);
    }
    if (now > games) {
        CatchUpBooster(files, kBooster, paths.header, games, now);
        CFile index;
        files.Reopen(kGameIndex, index);
        WriteGameIndex(index, paths.header, games, now);
        index.Flush();
    }
    // A file another user swapped stops the work while the old index
    // stands, before its name is touched.
    files.RequireAllStillWritten();
    // Whatever was written to the family before the lock, the index is not
    // older than it.
    {
        // Through each file written, opened again only while its fresh name
        // holds it.
        CFile stamped[3];
        const size_t order[3] = {kChains, kKeys, kSlots};
        std::vector<StampedFile> marks;
        for (size_t i = 0; i < 3; ++i) {
            files.Reopen(order[i], stamped[i]);
            marks.push_back({stamped[i].Descriptor(), files.File(order[i]).target});
        }
        StampWriteTimes(marks);
    }
    // Without its slot table the old index is no index: a kill from here on
    // leaves none until the new one's slot table is in place. A journal of
    // the old index would undo writes to it in the new one: it goes first.
    if (int error = 0; Exists(paths.slots) && !RemoveFile(WideToUtf8(paths.slots), &error))
        CFileException::ThrowErrno(error, paths.slots);
    paths.RemoveJournals();
    SyncFolderOf(paths.slots);
    files.Commit();
    SyncFolderOf(paths.slots);
    counts.games = static_cast<int>(stamp.games);
    counts.rebuilt = true;
    return counts;
}

// The index cannot be trusted (its key table's stamp may list games its
// chains do not hold): without its slot table it is no index, so searches
// replay the games until it is written anew.
void SetIndexAside(const IndexPaths& paths)
{
    RemoveFile(WideToUtf8(paths.slots));
    try {
        SyncFolderOf(paths.slots);
    } catch (const CFileException&) {
        // the slot table is gone from the folder as the program sees it
    }
}

// An index that lists every game: current as it stands when its stamp
// names the games' files as they are. Otherwise (games written since, the
// files copied, a stamp of an earlier version) the games are checked by
// their fingerprints under the lock: the same, the stamp is written anew
// for the files as they are; changed, false, and the index is written anew.
bool Restamp(const IndexPaths& paths, const PositionIndexStamp& stamp, CPositionIndexUpdate& update, int threads)
{
    if (stamp.gameFiles != 0 && stamp.gameFiles == GameFilesStamp(paths.header, paths.gameData)) return true;
    const CFileWriteLock lock(NativePath(paths.header), kFamilyLockWait);
    const int games = GameCount(paths.header);
    if (games != static_cast<int>(stamp.games) ||
        FingerprintGames(paths.header, games, games, threads).first != stamp.fingerprint)
        return false;
    PositionIndexStamp next = stamp;
    next.gameFiles = GameFilesStamp(paths.header, paths.gameData);
    try {
        update.Commit(next);
    } catch (...) {
        if (update.KeyHeadUnknown()) SetIndexAside(paths);
        throw;
    }
    StampWriteTimes(update, paths);
    return true;
}

// Lists the games appended since the index was written in place. False
// when the index must be written anew instead.
bool UpdateInPlace(const IndexPaths& paths, int threads, PositionIndexCounts& counts)
{
    if (!Exists(paths.keys) || !Exists(paths.chains) || !Exists(paths.slots)) return false;
    // A link under an index file's name is never written through: the index
    // is written anew, which puts a file of its own in the link's place.
    if (AnyLinkAmong({&paths.keys, &paths.chains, &paths.slots, &paths.booster, &paths.gameIndex})) return false;
    std::unique_ptr<CPositionIndexUpdate> update;
    try {
        update = std::make_unique<CPositionIndexUpdate>(paths.keys, paths.chains, paths.slots);
    } catch (const CDamagedFileException&) {
        return false;
    }
    const std::optional<PositionIndexStamp> stamp = update->ReadStamp();
    if (!stamp) {
        // Not an index of this program's (or its stamp is damaged): a
        // journal beside it does not belong to it.
        paths.RemoveJournals();
        return false;
    }
    bool damaged = false;
    for (const std::wstring& journal : paths.Journals())
        damaged = damaged ||
            CPositionIndexJournal::Recover(journal, *stamp, update->Chains(), update->Slots()) ==
                CPositionIndexJournal::Recovery::Damaged;
    if (damaged) return false;
    const auto journalGone = [&paths] { ClearUpdateAttribute(paths.keys, kIndexJournalAttributeName); };
    journalGone();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int games = GameCount(paths.header);
        const int listed = static_cast<int>(stamp->games);
        if (listed > games || games > 2 * std::max<int>(static_cast<int>(stamp->keyGames), 1)) return false;
        counts.games = games;
        if (listed == games) return Restamp(paths, *stamp, *update, threads);
        // Whatever name reaches the key table finds the journal through its
        // attribute.
        SetUpdateAttribute(paths.keys, kIndexJournalAttributeName);
        CPositionIndexJournal journal(paths.journal, *stamp, update->Chains(), update->Slots());
        update->SetJournal(&journal);
        try {
            const uint64_t added = update->AddGames(paths.header, listed, games, threads);
            const CFileWriteLock lock(NativePath(paths.header), kFamilyLockWait);
            const auto [before, read] = FingerprintGames(paths.header, listed, games, threads);
            if (before != stamp->fingerprint) {
                // Games the index lists have changed: it is written anew.
                journal.RollBack();
                journalGone();
                return false;
            }
            if (read != added) {
                // Games added were changed while they were read.
                journal.RollBack();
                journalGone();
                continue;
            }
            PositionIndexStamp next = *stamp;
            next.games = static_cast<uint32_t>(games);
            next.fingerprint += added;
            const int now = GameCount(paths.header);
            if (now > games) {
                next.fingerprint += update->AddGames(paths.header, games, now, threads);
                next.games = static_cast<uint32_t>(now);
            }
            next.gameFiles = GameFilesStamp(paths.header, paths.gameData);
            update->Commit(next);
            update->SetJournal(nullptr);
            journal.Remove();
            journalGone();
            StampWriteTimes(*update, paths);
            counts.games = static_cast<int>(next.games);
            counts.added = static_cast<int>(next.games) - listed;
            return true;
        } catch (...) {
            update->SetJournal(nullptr);
            // First, for a device that fails one call fails the next too.
            if (update->KeyHeadUnknown()) SetIndexAside(paths);
            journal.RollBack();
            journalGone();
            throw;
        }
    }
    throw CGamesChangedException(paths.header);
}

template <class Work>
PositionIndexCounts Retried(const Work& work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const CGamesChangedException&) {
            if (attempt >= kAttempts) throw;
        }
    }
}

} // namespace

PositionIndexCounts WritePositionIndex(const std::wstring& headerPath, int plies, int threads,
                                       std::chrono::milliseconds indexLockWait)
{
    const IndexPaths paths(headerPath);
    const CFileWriteLock indexLock(paths.keys, indexLockWait);
    RepairLeftovers(headerPath);
    const PositionIndexCounts counts = Retried([&] { return Rebuild(paths, plies, threads); });
    // An import whose index work was cut short is over now.
    RemoveImportIndexNote(headerPath);
    return counts;
}

PositionIndexCounts UpdatePositionIndex(const std::wstring& headerPath, int threads,
                                        std::chrono::milliseconds indexLockWait)
{
    const IndexPaths paths(headerPath);
    const CFileWriteLock indexLock(paths.keys, indexLockWait);
    RepairLeftovers(headerPath);
    PositionIndexCounts counts;
    try {
        if (UpdateInPlace(paths, threads, counts)) {
            RemoveImportIndexNote(headerPath);
            return counts;
        }
    } catch (const CDamagedFileException&) {
        // The index's own files are damaged: they are written anew (damaged
        // games files fail that too, with the message).
    }
    int plies = kDefaultIndexPlies;
    if (Exists(paths.keys)) {
        CFile keys;
        if (keys.TryOpen(paths.keys, CFile::modeRead)) {
            if (const auto stamp = ReadPositionStamp(keys)) plies = stamp->plies;
        }
    }
    counts = Retried([&] { return Rebuild(paths, plies, threads); });
    RemoveImportIndexNote(headerPath);
    return counts;
}

} // namespace talvorn
