// Replacing a game of the native database. A replace that outgrows a slot
// moves the rest of the game data or annotations file and shifts the
// offsets of every later game; a writer killed in the middle of that would
// leave later games pointing into moved bytes. So every replace first
// writes what it will change into a redo journal beside the family
// (ReplaceJournalPath, which every name of the family finds): the new
// record bytes, the moved tails as they stood, the later games' offsets as
// they will be, the header record, team pair, game index entries and
// booster signature. The journal is renamed into place whole; only then
// are the files changed, from the journal, and the journal removed.
// Applying a journal again gives the same files, so the next open applies a
// journal it finds: the game is then the new one, and before the journal
// stood nothing but the name files and cross index had changed (which the
// update mark has the open rebuild): the old game.
//
// Journal layout (big-endian): magic, game number, game count, the 46-byte
// record, White and Black team, a booster signature flag and signature,
// part count, then per part: file (0 game data, 1 annotations), offset, old
// and new slot length, byte count, tail length, the bytes, the tail; then
// batches of later records' offsets (count, first, per record game data
// and annotation offset) ended by a count of 0; batches of game index
// entries the same way; the end mark.

#include "databases/native/NativeGameDatabase.h"

#include "core/util/BinaryStream.h"
#include "databases/native/BigEndianBytes.h"
#include "databases/native/JournalTrust.h"
#include "databases/native/NativeAnnotations.h"
#include "databases/native/UpdateMark.h"
#include "platform/AtomicFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"
#include "platform/WrittenFile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace talvorn {

namespace {

constexpr char kJournalMagic[8] = {'T', 'V', 'R', 'E', 'P', 'L', '1', '\n'};
constexpr char kJournalEnd[8] = {'T', 'V', 'R', 'E', 'P', 'E', 'N', 'D'};
constexpr size_t kCopyChunk = size_t{1} << 20;
constexpr int kBatch = 1024;
constexpr uint8_t kGameDataPart = 0;
constexpr uint8_t kAnnotationPart = 1;

// Gathers the journal into writes of about a megabyte.
class JournalWriter {
public:
    explicit JournalWriter(CFile& out) : m_out(out) { }

    void Bytes(const void* bytes, size_t count)
    {
        const auto* from = static_cast<const uint8_t*>(bytes);
        m_buffer.insert(m_buffer.end(), from, from + count);
        if (m_buffer.size() >= kCopyChunk) Flush();
    }
    void U8(uint8_t value) { Bytes(&value, 1); }
    void U32(uint32_t value)
    {
        uint8_t bytes[4];
        PutBigEndian(bytes, value, 4);
        Bytes(bytes, 4);
    }
    void U64(uint64_t value)
    {
        U32(static_cast<uint32_t>(value >> 32));
        U32(static_cast<uint32_t>(value));
    }
    // count bytes of source from offset on.
    void CopyFrom(CFile& source, uint64_t offset, uint64_t count)
    {
        std::vector<uint8_t> piece;
        for (uint64_t done = 0; done < count;) {
            piece.resize(static_cast<size_t>(std::min<uint64_t>(kCopyChunk, count - done)));
            source.Seek(static_cast<int64_t>(offset + done), SeekFrom::Begin);
            if (ReadExact(source, piece.data(), piece.size()) != piece.size())
                throw CFileException(CFileException::endOfFile, 0, source.GetFilePath());
            Bytes(piece.data(), piece.size());
            done += piece.size();
        }
    }
    void Flush()
    {
        if (!m_buffer.empty()) m_out.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

private:
    CFile& m_out;
    std::vector<uint8_t> m_buffer;
};

// Reads a journal, every field bounded by what the file holds.
class JournalReader {
public:
    JournalReader(CFile& in, std::wstring path, uid_t owner)
        : m_in(in), m_path(std::move(path)), m_owner(owner), m_left(in.GetLength())
    { }

    [[noreturn]] void Refuse(const wchar_t* reason) const { throw CDamagedFileException(m_path, reason); }
    // The journal names bytes the database's files do not hold as they are.
    [[noreturn]] void RefuseOutside(const std::wstring& file, uint64_t length) const
    {
        RefuseBytesOutside(m_path, m_owner, file, length);
    }
    void Bytes(void* bytes, size_t count)
    {
        if (count > m_left || ReadExact(m_in, bytes, count) != count) Refuse(L"the replace journal is cut short");
        m_left -= count;
    }
    uint8_t U8()
    {
        uint8_t value = 0;
        Bytes(&value, 1);
        return value;
    }
    uint32_t U32()
    {
        uint8_t bytes[4];
        Bytes(bytes, 4);
        return GetBigEndian(bytes, 4);
    }
    uint64_t U64()
    {
        const uint64_t high = U32();
        return high << 32 | U32();
    }
    // A length that the journal still holds.
    uint64_t Length()
    {
        const uint64_t length = U64();
        if (length > m_left) Refuse(L"the replace journal is cut short");
        return length;
    }
    // count bytes into target at offset, or past them when target is null.
    void CopyTo(CFile* target, uint64_t offset, uint64_t count)
    {
        if (count > m_left) Refuse(L"the replace journal is cut short");
        if (target == nullptr) {
            m_in.Seek(static_cast<int64_t>(count), SeekFrom::Current);
            m_left -= count;
            return;
        }
        std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(count, kCopyChunk)));
        for (uint64_t done = 0; done < count;) {
            const size_t piece = static_cast<size_t>(std::min<uint64_t>(buffer.size(), count - done));
            Bytes(buffer.data(), piece);
            target->Seek(static_cast<int64_t>(offset + done), SeekFrom::Begin);
            target->Write(buffer.data(), piece);
            done += piece;
        }
    }
    bool AtEnd() const { return m_left == 0; }

private:
    CFile& m_in;
    std::wstring m_path;
    uid_t m_owner;
    uint64_t m_left;
};

// The slot a part's bytes take as the writer chose it (see ReplacePreparedGame).
uint32_t SlotFor(uint8_t file, uint64_t bytes, uint32_t oldSlot)
{
    if (file == kAnnotationPart) return AnnotationSlotFor(bytes, oldSlot);
    return bytes > 0xFFFFFFFFu ? 0 : GameDataSlotFor(static_cast<uint32_t>(bytes), oldSlot);
}

} // namespace

// One data file's change: bytes written at offset into a slot that grows
// from oldSlot to newSlot (kAppendSlot for both: at or past the file's end,
// nothing moves).
struct ReplaceSlotWrite {
    uint8_t file = kGameDataPart;
    uint64_t offset = 0;
    uint32_t oldSlot = kAppendSlot;
    uint32_t newSlot = kAppendSlot;
    std::vector<uint8_t> bytes;

    bool Grows() const { return oldSlot != kAppendSlot && newSlot != oldSlot; }
};

struct ReplacePlan {
    int number = 0;
    NativeRecord record;
    TeamPair teams;
    std::optional<BoosterSignature> signature;
    std::vector<ReplaceSlotWrite> parts;
    int64_t dataDelta = 0;
    int64_t annotationDelta = 0;
};

void CNativeGameDatabase::ReplacePreparedGame(const NativePreparedGame& prepared, const NativeRecord& old, int number)
{
    ReleaseNames(old, ReadTeams(number), number, true);
    m_positionIndexCurrent = false;
    ReplacePlan plan;
    plan.number = number;
    plan.record = prepared.record;
    plan.teams = AddNames(prepared.names, plan.record);
    plan.record.annotationOffset = 0;
    if (UseBooster()) plan.signature = prepared.signature;
    // Where a part goes: the game's own slot, or where the next game's
    // begins; with no data after it, the end of the file. Returns the
    // later games' offset shift.
    const auto place = [&](ReplaceSlotWrite& part, CNativeHeaderFile::Offset which, CNativeDataFile& file,
                           const auto& slotFor) -> int64_t {
        const auto [offset, length] = m_headers.FindDataSlot(number, which);
        if (offset != 0) {
            part.offset = static_cast<uint64_t>(offset);
            part.oldSlot = static_cast<uint32_t>(length);
        } else {
            part.offset = std::max<uint64_t>(file.GetLength(), kNativeDataHeaderSize);
        }
        if (part.offset > 0xFFFFFFFFu) throw CInvalidArgException(L"data file full");
        part.newSlot = slotFor(part.bytes.size(), part.oldSlot);
        return length >= 0 ? static_cast<int64_t>(part.newSlot) - length : 0;
    };
    if (prepared.wantsAnnotationBlock && prepared.annotationCount > 0 && m_annotations.IsOpen()) {
        ReplaceSlotWrite part;
        part.file = kAnnotationPart;
        EncodeAnnotationBlock(prepared.annotationRecords, prepared.annotationCount, number, part.bytes);
        plan.annotationDelta = place(part, CNativeHeaderFile::Offset::Annotation, m_annotations, AnnotationSlotFor);
        plan.record.annotationOffset = static_cast<uint32_t>(part.offset);
        plan.parts.push_back(std::move(part));
    }
    ReplaceSlotWrite data;
    data.bytes = prepared.gameData;
    plan.dataDelta = place(data, CNativeHeaderFile::Offset::GameData, m_gameData, [](uint64_t size, uint32_t old) {
        return GameDataSlotFor(static_cast<uint32_t>(size), old);
    });
    plan.record.gameDataOffset = static_cast<uint32_t>(data.offset);
    plan.parts.push_back(std::move(data));

    RunReplacePlan(plan);
    AddToCrossIndex(plan.record, plan.teams, number, false);
}

void CNativeGameDatabase::ReplaceRecord(const NativeRecord& record, const TeamPair& teams, int number)
{
    ReplacePlan plan;
    plan.number = number;
    plan.record = record;
    plan.teams = teams;
    RunReplacePlan(plan);
}

void CNativeGameDatabase::RunReplacePlan(const ReplacePlan& plan)
{
    // The names the new record points at are on the device before the
    // journal that writes it; the journal stands, its name flushed (see
    // CSideFile::Place), before the first change it makes; and every change
    // is on the device before the journal goes. The journal applied is the
    // file written, not one another user put under its name meanwhile.
    FlushChangedFiles();
    const FileIdentity journal = WriteReplaceJournal(plan);
    RunReplaceJournal(ReplaceJournalPath(m_path), true, &journal);
    FlushChangedFiles();
    RemoveReplaceJournal(m_path);
}

FileIdentity CNativeGameDatabase::WriteReplaceJournal(const ReplacePlan& plan)
{
    try {
        return WriteReplaceJournalFile(plan);
    } catch (...) {
        RethrowNamingDatabase();
    }
}

FileIdentity CNativeGameDatabase::WriteReplaceJournalFile(const ReplacePlan& plan)
{
    return ReplaceSideFile(ReplaceJournalPath(m_path), m_path, [&](CFile& file) {
        JournalWriter out(file);
        out.Bytes(kJournalMagic, sizeof kJournalMagic);
        out.U32(static_cast<uint32_t>(plan.number));
        out.U32(static_cast<uint32_t>(GetGameCount()));
        uint8_t record[kNativeRecordSize];
        EncodeGameRecord(plan.record, record);
        out.Bytes(record, sizeof record);
        out.U32(static_cast<uint32_t>(plan.teams.white));
        out.U32(static_cast<uint32_t>(plan.teams.black));
        out.U8(plan.signature ? 1 : 0);
        if (plan.signature) {
            uint8_t signature[kBoosterRecordSize];
            EncodeSignature(*plan.signature, signature);
            out.Bytes(signature, sizeof signature);
        }
        out.U8(static_cast<uint8_t>(plan.parts.size()));
        for (const ReplaceSlotWrite& part : plan.parts) {
            CFile& source = (part.file == kAnnotationPart ? m_annotations : m_gameData).Stream();
            const uint64_t fileLength = source.GetLength();
            const uint64_t tailStart = std::min(part.offset + part.oldSlot, fileLength);
            const uint64_t tail = part.Grows() ? fileLength - tailStart : 0;
            out.U8(part.file);
            out.U64(part.offset);
            out.U32(part.oldSlot);
            out.U32(part.newSlot);
            out.U64(part.bytes.size());
            out.U64(tail);
            out.Bytes(part.bytes.data(), part.bytes.size());
            out.CopyFrom(source, tailStart, tail);
        }
        // The later games' offsets as the moves leave them.
        std::vector<NativeRecord> records;
        if (plan.dataDelta != 0 || plan.annotationDelta != 0) {
            std::vector<uint8_t> batch;
            for (int at = plan.number + 1; at < GetGameCount();) {
                const int count = m_headers.ReadRecords(records, at, std::min(kBatch, GetGameCount() - at));
                if (count == 0) break;
                batch.assign(static_cast<size_t>(count) * 8, 0);
                for (int i = 0; i < count; ++i) {
                    const NativeRecord& later = records[static_cast<size_t>(i)];
                    const auto shifted = [](uint32_t value, int64_t delta) {
                        return value == 0 ? 0u : static_cast<uint32_t>(value + delta);
                    };
                    PutBigEndian(batch.data() + 8 * i, shifted(later.gameDataOffset, plan.dataDelta), 4);
                    PutBigEndian(batch.data() + 8 * i + 4, shifted(later.annotationOffset, plan.annotationDelta), 4);
                }
                out.U32(static_cast<uint32_t>(count));
                out.U32(static_cast<uint32_t>(at));
                out.Bytes(batch.data(), batch.size());
                at += count;
            }
        }
        out.U32(0);
        if (plan.dataDelta != 0 && m_gameIndex.IsOpen()) {
            std::vector<uint32_t> entries;
            for (int at = plan.number + 1; m_gameIndex.ReadEntries(entries, at, kBatch) > 0;) {
                out.U32(static_cast<uint32_t>(entries.size()));
                out.U32(static_cast<uint32_t>(at));
                for (const uint32_t entry : entries)
                    out.U32(static_cast<uint32_t>(entry + plan.dataDelta));
                at += static_cast<int>(entries.size());
            }
        }
        out.U32(0);
        out.Bytes(kJournalEnd, sizeof kJournalEnd);
        out.Flush();
    });
}

bool CNativeGameDatabase::RunReplaceJournal(const std::wstring& path, bool apply, const FileIdentity* written)
{
    CFile file;
    // Gone since it was seen: removed by whoever put it there. This
    // writer's own journal is this writer's alone to remove.
    if (!OpenJournalToRead(file, path, L"replace of a game")) {
        if (written == nullptr) return false;
        throw CReplacedWhileWrittenException(path, m_path, CReplacedWhileWrittenException::Stands::Nothing, 0);
    }
    if (written != nullptr) RequireSameFileOpen(file.Descriptor(), path, m_path, *written);
    // Applied only when a writer of the family could have written it.
    RequireWrittenByFamilyWriter(file.Descriptor(), path, m_path);
    JournalReader in(file, path, OwnerOfOpenFile(file.Descriptor(), path));
    char magic[sizeof kJournalMagic];
    in.Bytes(magic, sizeof magic);
    if (std::memcmp(magic, kJournalMagic, sizeof magic) != 0) in.Refuse(L"not a replace journal");
    const uint32_t number = in.U32();
    if (in.U32() != static_cast<uint32_t>(GetGameCount()) || number >= static_cast<uint32_t>(GetGameCount()))
        in.Refuse(L"the replace journal belongs to another state of the database");
    uint8_t recordBytes[kNativeRecordSize];
    in.Bytes(recordBytes, sizeof recordBytes);
    const NativeRecord record = DecodeNativeRecord(recordBytes);
    if (!record.IsGame()) in.Refuse(L"the replace journal holds no game record");
    TeamPair teams;
    teams.white = static_cast<int32_t>(in.U32());
    teams.black = static_cast<int32_t>(in.U32());
    std::optional<BoosterSignature> signature;
    if (in.U8() != 0) {
        uint8_t bytes[kBoosterRecordSize];
        in.Bytes(bytes, sizeof bytes);
        signature = DecodeSignature(bytes);
    }
    const uint8_t parts = in.U8();
    if (parts > 2) in.Refuse(L"the replace journal holds too many parts");
    // The lengths of the game data and annotations files once the replace
    // is made: every offset the journal names lies within them.
    uint64_t ends[2] = {m_gameData.IsOpen() ? m_gameData.Stream().GetLength() : 0,
                        m_annotations.IsOpen() ? m_annotations.Stream().GetLength() : 0};
    for (uint8_t i = 0; i < parts; ++i) {
        ReplaceSlotWrite part;
        part.file = in.U8();
        part.offset = in.U64();
        part.oldSlot = in.U32();
        part.newSlot = in.U32();
        const uint64_t bytes = in.Length();
        const uint64_t tail = in.Length();
        CNativeDataFile& target = part.file == kAnnotationPart ? m_annotations : m_gameData;
        const uint64_t room = part.Grows() ? part.newSlot : part.oldSlot;
        if (part.file > kAnnotationPart || !target.IsOpen() || part.offset < kNativeDataHeaderSize ||
            part.offset > 0xFFFFFFFFu || part.newSlot < part.oldSlot || bytes > room || (!part.Grows() && tail != 0))
            in.Refuse(L"the replace journal holds a part that does not fit its file");
        // Within the file as it is: before the replace, or (applied in
        // part before a kill) after it; a grown slot as the writer sizes it.
        const uint64_t length = target.Stream().GetLength();
        const uint64_t slotEnd = part.offset + (part.oldSlot == kAppendSlot ? 0 : part.oldSlot);
        const bool fits = part.oldSlot == kAppendSlot ? part.offset <= std::max<uint64_t>(length, kNativeDataHeaderSize)
            : part.Grows()                            ? part.newSlot == SlotFor(part.file, bytes, part.oldSlot) &&
                (slotEnd + tail == length || part.offset + part.newSlot + tail == length)
                           : slotEnd <= length;
        if (!fits) in.RefuseOutside(target.GetPath(), length);
        ends[part.file] = part.Grows() ? part.offset + part.newSlot + tail : std::max(length, part.offset + bytes);
        CFile* stream = apply ? &target.Stream() : nullptr;
        if (stream != nullptr && part.Grows()) stream->SetLength(part.offset + part.newSlot + tail);
        in.CopyTo(stream, part.offset, bytes);
        in.CopyTo(stream, part.offset + part.newSlot, tail);
        if (apply) target.LengthChanged();
    }
    // An offset of a game record: none, or within its file once replaced.
    const auto within = [&ends](uint32_t offset, uint8_t file) {
        return offset == 0 || (offset >= kNativeDataHeaderSize && offset < ends[file]);
    };
    const auto refuseOutside = [&](uint8_t file) {
        const CNativeDataFile& target = file == kAnnotationPart ? m_annotations : m_gameData;
        in.RefuseOutside(target.GetPath(), ends[file]);
    };
    if (!within(record.gameDataOffset, kGameDataPart)) refuseOutside(kGameDataPart);
    if (!within(record.annotationOffset, kAnnotationPart)) refuseOutside(kAnnotationPart);
    if (apply) {
        m_headers.WriteRecord(record, static_cast<int>(number));
        if (m_teamIndex.IsOpen()) m_teamIndex.Write(static_cast<int>(number), teams);
    }
    std::vector<NativeRecord> records;
    while (const uint32_t count = in.U32()) {
        const uint32_t first = in.U32();
        if (count > kBatch || first <= number || uint64_t{first} + count > static_cast<uint64_t>(GetGameCount()))
            in.Refuse(L"the replace journal names games the database does not hold");
        uint8_t offsets[8 * kBatch];
        in.Bytes(offsets, 8 * count);
        for (uint32_t i = 0; i < count; ++i) {
            if (!within(GetBigEndian(offsets + 8 * i, 4), kGameDataPart)) refuseOutside(kGameDataPart);
            if (!within(GetBigEndian(offsets + 8 * i + 4, 4), kAnnotationPart)) refuseOutside(kAnnotationPart);
        }
        if (!apply) continue;
        if (m_headers.ReadRecords(records, static_cast<int>(first), static_cast<int>(count)) != static_cast<int>(count))
            in.Refuse(L"the replace journal names games the database does not hold");
        for (uint32_t i = 0; i < count; ++i) {
            NativeRecord& later = records[i];
            later.gameDataOffset = GetBigEndian(offsets + 8 * i, 4);
            if (later.IsGame()) later.annotationOffset = GetBigEndian(offsets + 8 * i + 4, 4);
        }
        m_headers.WriteRecords(records, static_cast<int>(first), static_cast<int>(count));
    }
    std::vector<uint32_t> entries;
    while (const uint32_t count = in.U32()) {
        const uint32_t first = in.U32();
        if (count > kBatch || !m_gameIndex.IsOpen() || first <= number ||
            uint64_t{first} + count > static_cast<uint64_t>(m_gameIndex.GetCount()))
            in.Refuse(L"the replace journal names games the game index does not hold");
        uint8_t bytes[4 * kBatch];
        in.Bytes(bytes, 4 * count);
        entries.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            entries[i] = GetBigEndian(bytes + 4 * i, 4);
            if (!within(entries[i], kGameDataPart)) refuseOutside(kGameDataPart);
        }
        if (apply) m_gameIndex.WriteEntries(entries, static_cast<int>(first));
    }
    char end[sizeof kJournalEnd];
    in.Bytes(end, sizeof end);
    if (std::memcmp(end, kJournalEnd, sizeof end) != 0 || !in.AtEnd()) in.Refuse(L"the replace journal is damaged");
    const bool booster = UseBooster() || (m_replaceInMemory && m_booster.IsOpen());
    if (apply && signature && booster) m_booster.UpdateSignature(*signature, static_cast<int>(number));
    return true;
}

void CNativeGameDatabase::CompleteInterruptedReplace()
{
    OpenFiles(false, false);
    bool completed = false;
    try {
        // A user who may not write the family reads it as the replace
        // leaves it (see ApplyReplaceInMemory); a writer finishes it.
        // Each is checked whole before anything is written. A writer that
        // died through another name of the family left its journal where
        // that name puts it.
        for (const std::wstring& journal :
             IsReadOnly() ? std::vector<std::wstring>{} : StandingReplaceJournals(m_path)) {
            if (!RunReplaceJournal(journal, false) || !RunReplaceJournal(journal, true)) continue;
            // Every change is on the device before the journal goes.
            FlushChangedFiles();
            RemoveReplaceJournalAt(journal);
            completed = true;
        }
        SyncFolderOf(ReplaceJournalPath(m_path));
    } catch (...) {
        CloseAll();
        throw;
    }
    CloseAll();
    if (!completed) return;
    m_replaceCompleted = true;
    Note(m_path + L": an interrupted replace of a game was completed", false);
}

void CNativeGameDatabase::ApplyReplaceInMemory()
{
    const std::vector<std::wstring> journals = StandingReplaceJournals(m_path);
    if (journals.empty()) return;
    // Written into memory over the files as they are: the family itself
    // is not written, and stays as it is for a writer to finish.
    m_replaceInMemory = true;
    for (CStreamFileBase* file : WrittenFiles())
        if (file->IsOpen()) file->KeepWritesInMemory();
    std::optional<uid_t> owner;
    for (const std::wstring& journal : journals) {
        if (!RunReplaceJournal(journal, false) || !RunReplaceJournal(journal, true)) continue;
        struct stat info { };
        if (!owner && ::stat(WideToUtf8(journal).c_str(), &info) == 0) owner = info.st_uid;
    }
    if (!owner) return;
    Note(m_path + L": a replace of a game that the user " + UserName(*owner) +
             L" began was interrupted. It is finished when " + UserName(*owner) +
             L" or another user who may write the database opens it; until then the database is read as the "
             L"replace leaves it. No game is lost.",
         false);
}

} // namespace talvorn
