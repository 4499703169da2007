#include "databases/native/NativeGameDatabase.h"

#include "core/util/BinaryStream.h"
#include "databases/native/BigEndianBytes.h"
#include "databases/native/CompactionJournal.h"
#include "databases/native/NativeAnnotations.h"
#include "platform/AtomicFile.h"
#include "platform/SideFile.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "platform/WrittenFile.h"
#include "core/util/PathHelpers.h"

#include <algorithm>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'/') + 1); }

void GiveCompactedFilesTheirOwners(const std::vector<std::wstring>& targets, const CompactedFiles& made)
{
    for (const std::wstring& target : targets) {
        struct stat old { };
        if (::stat(WideToUtf8(NativePath(target)).c_str(), &old) != 0) continue;
        // Never through a link put in the compacted file's place, nor to
        // another file that stands under its name now.
        const std::wstring compacted = NativePath(CompactingPath(target));
        const int fd = ::open(WideToUtf8(compacted).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP)
                throw CSideFileRefusedException(compacted, CSideFileRefusedException::Reason::SymbolicLink);
            continue;
        }
        try {
            const auto written = made.find(FileNameOf(NativePath(target)));
            if (written != made.end()) RequireSameFileOpen(fd, compacted, NativePath(target), written->second);
        } catch (...) {
            ::close(fd);
            throw;
        }
        GiveOwnerAndMode(fd, old, old.st_mode & 07777);
        ::close(fd);
    }
}

// The slot of every record's offset: up to the next record's non-zero offset,
// the last one to the end of the file.
std::vector<uint64_t> SlotLengths(const std::vector<NativeRecord>& records, bool annotations, uint64_t fileLength)
{
    std::vector<uint64_t> lengths(records.size(), 0);
    uint64_t next = fileLength;
    for (size_t i = records.size(); i-- > 0;) {
        const uint64_t offset = annotations ? records[i].annotationOffset : records[i].gameDataOffset;
        if (offset == 0) continue;
        lengths[i] = next > offset ? next - offset : 0;
        next = offset;
    }
    return lengths;
}

// Up to length bytes from offset, no further than the file's end.
std::vector<uint8_t> ReadBytes(CFile& stream, uint64_t offset, uint64_t length)
{
    const uint64_t fileLength = stream.GetLength();
    if (offset >= fileLength) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(length, fileLength - offset)));
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    bytes.resize(ReadExact(stream, bytes.data(), bytes.size()));
    return bytes;
}

// Appends up to length bytes of from, starting at offset, to the end of to,
// in pieces of bounded size; returns the bytes copied.
uint64_t CopyBytes(CFile& from, uint64_t offset, uint64_t length, CFile& to)
{
    constexpr uint64_t kPiece = uint64_t{1} << 20;
    to.Seek(static_cast<int64_t>(to.GetLength()), SeekFrom::Begin);
    uint64_t copied = 0;
    while (copied < length) {
        const std::vector<uint8_t> piece = ReadBytes(from, offset + copied, std::min(kPiece, length - copied));
        if (piece.empty()) break;
        to.Write(piece.data(), piece.size());
        copied += piece.size();
    }
    return copied;
}

// The bytes of a slot that its content fills: a game record or an
// annotation block by its own length (the slot's rest is slack, and the
// last slot runs to the file's end however long that is), anything else the
// whole slot.
uint64_t ContentLength(CFile& stream, uint64_t offset, uint64_t slot, bool annotations, bool game,
                       bool* longerThanSlot = nullptr)
{
    if (annotations) {
        const std::vector<uint8_t> head = ReadBytes(stream, offset, 14);
        if (head.size() == 14 && head[3] == AnnotationBlockInfo)
            return std::min<uint64_t>(slot, GetBigEndian(head.data() + 10, 4));
        return slot;
    }
    if (!game) return slot;
    const std::vector<uint8_t> head = ReadBytes(stream, offset, 4);
    if (head.size() != 4) return head.size();
    const uint64_t stated = GetBigEndian(head.data() + 1, 3);
    if (longerThanSlot != nullptr) *longerThanSlot = stated > slot;
    return std::min<uint64_t>(slot, stated);
}

// A copy of from made beside the family under the fresh name to, written
// through the descriptor made: what stands there (a link another user
// planted) is neither followed nor kept. Returns the copy's identity.
FileIdentity CopyFile(const std::wstring& from, const std::wstring& to, const std::wstring& headerPath)
{
    const std::wstring target = NativePath(to);
    int made = -1;
    CreateFreshSideFile(target, NativePath(headerPath), &made);
    CFile copy;
    copy.Attach(made, target);
    CFile source;
    source.Open(NativePath(from), CFile::modeRead);
    std::vector<char> buffer(1 << 16);
    for (size_t got; (got = source.Read(buffer.data(), buffer.size())) > 0;)
        copy.Write(buffer.data(), got);
    return IdentityOfWritten(made, target);
}

// Writes what a file holds back and flushes it to the device.
void FlushFile(CStreamFileBase& file)
{
    if (!file.IsOpen()) return;
    file.SetWriteBack(false);
    file.Stream().Flush();
}

[[noreturn]] void ThrowUnfinishedCompaction(const std::wstring& headerPath, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CFileException& error) {
        throw CUnfinishedCompactionException(headerPath, error.m_osError, error.GetMessageText());
    }
}

struct FinishProgress {
    CProgressSink* sink;
    ~FinishProgress()
    {
        if (sink != nullptr) sink->Finish();
    }
};

} // namespace

void CNativeGameDatabase::Compact(std::vector<int>& removedNumbers, CProgressSink* progress)
{
    const WriteHold hold(*this);
    removedNumbers.clear();
    FinishProgress finish{progress};
    if (!m_damage.empty() && !m_compactDamaged) {
        std::wstring notes;
        for (const std::wstring& note : m_damage)
            notes += (notes.empty() ? L"" : L"; ") + note;
        throw CDamageNotedException(m_path,
                                    L"not compacted, for compaction would make the damage final (" + notes + L")");
    }
    const int count = GetGameCount();
    if (progress != nullptr) progress->SetRange(3 * static_cast<int64_t>(count));
    std::vector<NativeRecord> records;
    records.reserve(static_cast<size_t>(count));
    std::vector<NativeRecord> batch;
    for (int first = 0; first < count;) {
        const int got = m_headers.ReadRecords(batch, first, std::min(1024, count - first));
        if (got == 0) break;
        records.insert(records.end(), batch.begin(), batch.end());
        first += got;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].IsDeleted()) removedNumbers.push_back(static_cast<int>(i));
    }
    if (removedNumbers.empty()) return;
    // The compacted files are renamed over the family's: a file with
    // another name would keep the old games under it, and a link would be
    // replaced by the compacted file.
    for (const std::wstring& path : m_familyPaths)
        RequireReplaceableByRename(NativePath(path));

    const std::vector<uint64_t> dataSlots = SlotLengths(records, false, m_gameData.GetLength());
    const std::vector<uint64_t> annotationSlots =
        SlotLengths(records, true, m_annotations.IsOpen() ? m_annotations.GetLength() : 0);
    std::vector<TeamPair> teams(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        teams[i] = ReadTeams(static_cast<int>(i));

    // The compacted family goes beside the old files: every file that
    // changes, the name counts and the cross index included. Nothing of the
    // old family changes before the commit.
    std::vector<std::wstring> targets;
    // Each compacted file is made under its fresh name (see
    // CFileBase::OpenBeside): a name that another user fills again after
    // the old one is removed stops the compaction. The file made is
    // remembered by its identity: opened again by that name, or renamed
    // into place, it must still be that file.
    CompactedFiles made;
    const auto compacting = [&targets](const std::wstring& target) {
        targets.push_back(target);
        std::error_code ignored;
        std::filesystem::remove(WideToUtf8(NativePath(CompactingPath(target))), ignored);
        return CompactingPath(target);
    };
    const auto copyOf = [&compacting, &made, this](CFileBase& file) {
        const std::wstring path = compacting(file.GetPath());
        made[FileNameOf(NativePath(file.GetPath()))] = CopyFile(file.GetPath(), path, m_path);
        return path;
    };
    // After a compacted file opened: its identity kept, or (a copy) checked.
    const auto track = [&made](CFileBase& file) {
        if (!file.IsOpen()) return;
        const std::wstring path = NativePath(file.GetPath());
        const std::wstring target = path.substr(0, path.size() - CompactingPath(L"").size());
        const auto [known, fresh] = made.try_emplace(FileNameOf(target));
        if (fresh)
            known->second = IdentityOfWritten(file.Descriptor(), path);
        else
            RequireSameFileOpen(file.Descriptor(), path, target, known->second);
    };
    try {
        // Copies below must see what the small files hold back.
        for (CStreamFileBase* file : MirroredFiles())
            file->SetWriteBack(false);
        CNativeHeaderFile headers;
        headers.OpenBeside(compacting(m_headers.GetPath()), m_path, true);
        CNativeDataFile gameData;
        gameData.OpenBeside(compacting(m_gameData.GetPath()), m_path, true);
        CNativeDataFile annotations;
        if (m_annotations.IsOpen()) annotations.OpenBeside(compacting(m_annotations.GetPath()), m_path, true);
        CTeamIndexFile teamIndex;
        teamIndex.OpenBeside(compacting(m_teamIndex.GetPath()), m_path, true);
        CGameIndexFile gameIndex;
        if (m_gameIndex.IsOpen()) gameIndex.OpenBeside(compacting(m_gameIndex.GetPath()), m_path, true);

        std::vector<NativeRecord> kept;
        int newNumber = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            NativeRecord record = records[i];
            if (progress != nullptr && i % 16 == 0) progress->SetPos(static_cast<int64_t>(i));
            if (record.IsDeleted()) continue;
            if (record.gameDataOffset != 0) {
                CFile& from = m_gameData.Stream();
                const uint64_t offset = gameData.GetLength();
                bool longer = false;
                const uint64_t length =
                    ContentLength(from, record.gameDataOffset, dataSlots[i], false, record.IsGame(), &longer);
                if (longer) {
                    // Cut to its slot, the record would stay damaged for good.
                    const std::wstring damage = m_gameData.GetPath() + L": game " + std::to_wstring(i + 1) +
                        L": a game record is longer than its slot";
                    if (!m_compactDamaged)
                        throw CDamageNotedException(
                            m_path, L"not compacted, for compaction would make the damage final (" + damage + L")");
                    Note(damage, true);
                }
                CopyBytes(from, record.gameDataOffset, length, gameData.Stream());
                record.gameDataOffset = static_cast<uint32_t>(offset);
            }
            if (record.annotationOffset != 0 && annotations.IsOpen()) {
                CFile& from = m_annotations.Stream();
                const uint64_t offset = annotations.GetLength();
                const uint64_t copied =
                    CopyBytes(from, record.annotationOffset,
                              ContentLength(from, record.annotationOffset, annotationSlots[i], true, record.IsGame()),
                              annotations.Stream());
                record.annotationOffset = copied == 0 ? 0 : static_cast<uint32_t>(offset);
                if (record.annotationOffset != 0) RewriteBlockGameNumber(annotations, offset, newNumber);
            }
            kept.push_back(record);
            teamIndex.Write(newNumber, teams[i]);
            if (gameIndex.IsOpen()) gameIndex.WriteOffset(newNumber, record.gameDataOffset);
            ++newNumber;
        }
        headers.SetGameCount(newNumber);
        for (int first = 0; first < newNumber; first += 1024) {
            const int n = std::min(1024, newNumber - first);
            const std::vector<NativeRecord> part(kept.begin() + first, kept.begin() + first + n);
            headers.WriteRecords(part, first, n);
        }
        gameData.WriteHeader();
        if (annotations.IsOpen()) annotations.WriteHeader();
        CSearchBoosterFile booster;
        if (UseBooster()) {
            booster.OpenBeside(copyOf(m_booster), m_path);
            track(booster);
            booster.DeleteRecords(removedNumbers);
        }

        // The removed games' names lose their games in copies of the name
        // files (sources and annotators are never released).
        CPlayerFile players;
        CTournamentFile tournaments;
        CTeamFile teamFile;
        players.OpenBeside(copyOf(m_players), m_path);
        track(players);
        tournaments.OpenBeside(copyOf(m_tournaments), m_path);
        track(tournaments);
        if (m_teams.IsOpen()) {
            teamFile.OpenBeside(copyOf(m_teams), m_path);
            track(teamFile);
        }
        for (const int number : removedNumbers)
            ReleaseNameCounts(players, tournaments, teamFile, records[static_cast<size_t>(number)],
                              teams[static_cast<size_t>(number)]);

        // The cross index of the compacted games, sized by the name files.
        CBlockFile crossSlots{kSlotBlockSize};
        CBlockFile crossChains{kChainBlockSize};
        {
            const bool open = HasCrossIndex();
            crossSlots.OpenBeside(compacting(open ? m_crossSlots.GetPath() : FindFamilyFile(m_path, L"cit")), m_path,
                                  true);
            crossChains.OpenBeside(compacting(open ? m_crossChains.GetPath() : FindFamilyFile(m_path, L"cib")), m_path,
                                   true);
            crossSlots.MirrorInMemory();
            crossChains.MirrorInMemory();
            crossSlots.SetWriteBack(true);
            crossChains.SetWriteBack(true);
            CrossIndexLimits limits = NameLimits();
            limits.slots[kCrossPlayers] = players.GetSlotCount();
            limits.slots[kCrossTournaments] = tournaments.GetSlotCount();
            limits.slots[kCrossTeams] = teamFile.IsOpen() ? teamFile.GetSlotCount() : 0;
            CCrossIndex index(crossSlots, crossChains);
            std::unique_ptr<CProgressSink> section = progress != nullptr ? progress->CreateSection(1) : nullptr;
            index.RebuildCrossIndex(headers, &teamIndex, limits, section.get());
        }
        for (CStreamFileBase* file : std::initializer_list<CStreamFileBase*>{
                 &headers, &gameData, &annotations, &teamIndex, &gameIndex, &booster, &players, &tournaments, &teamFile,
                 &crossSlots, &crossChains}) {
            track(*file);
            FlushFile(*file);
        }
    } catch (...) {
        DiscardCompaction(targets);
        RethrowNamingDatabase();
    }
    // Every compacted file is complete and on the device: one commit makes
    // them the family, each with the owner, group and permissions of the
    // file it replaces, so whoever wrote the family before may write it on.
    CloseAll();
    try {
        GiveCompactedFilesTheirOwners(targets, made);
    } catch (...) {
        DiscardCompaction(targets);
        OpenFiles(false, false);
        throw;
    }
    try {
        CommitCompaction(m_path, targets, &made);
    } catch (...) {
        // A commit that failed before its journal stood (a full disk) left
        // the old family: the compacted files go, it opens again and the
        // failure is told. Once the journal stands the compaction is
        // completed (a rename that failed may work the second time) and
        // done; or, failing again, the next open completes it.
        const std::exception_ptr failure = std::current_exception();
        const bool committed = HasCompactionJournal(m_path);
        try {
            RecoverCompaction(m_path);
            if (!committed) OpenFiles(false, false);
        } catch (const CFileException&) {
            CloseAll();
            if (committed) ThrowUnfinishedCompaction(m_path, failure);
        }
        if (!committed) RethrowNamingDatabase();
    }
    OpenFiles(false, false);
    m_readGames.clear(); // renumbered
}

} // namespace talvorn
