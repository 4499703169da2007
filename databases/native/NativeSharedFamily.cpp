// A native family that other programs write too. Each write holds the
// family's write lock and, when it takes the lock, compares the family's
// files (device, inode, size, modification time) with the ones this object
// read. Any change means the small files it serves from memory may be
// stale, so the family is read again, completing or undoing what an
// interrupted writer left (only a writer that holds the lock does that, so
// a mark or journal found then belongs to a writer that died or failed).
// The games keep their numbers when the header file is the same file, no
// shorter, with the same first game: another writer appended games or
// changed some in place. Otherwise (compacted, replaced by rename, cut short
// or copied over in place) the content generation moves on and a write
// meant for a game number of the old family is refused. Nothing is ever
// written from what was read before the lock was taken.

#include "databases/native/NativeGameDatabase.h"

#include "core/util/PathHelpers.h"
#include "databases/native/CompactionJournal.h"
#include "databases/native/UpdateMark.h"
#include "platform/FileStatus.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include "core/util/BinaryStream.h"

#include <algorithm>
#include <cerrno>
#include <functional>

namespace talvorn {

std::vector<std::wstring> FamilyFilePaths(const std::wstring& headerPath)
{
    std::vector<std::wstring> paths;
    paths.push_back(headerPath);
    for (const wchar_t* extension : kFamilyExtensions) {
        if (std::wstring_view(extension) != L"krh") paths.push_back(FindFamilyFile(headerPath, extension));
    }
    return paths;
}

bool HasWriterLeftovers(const std::wstring& headerPath)
{
    return HasUpdateMark(headerPath) || HasReplaceJournal(headerPath) || HasCompactionLeftovers(headerPath);
}

bool MayFinishInterruptedUpdate(const std::wstring& headerPath)
{
    if (!HasUpdateMark(headerPath) || UpdateMarkKeptForOwner(headerPath)) return false;
    for (const std::wstring& file : FamilyFilePaths(headerPath)) {
        FileStatus status;
        if (GetFileStatus(NativePath(file), status) && !status.writable) return false;
    }
    return true;
}

CNativeGameDatabase::WriteHold::WriteHold(CNativeGameDatabase& database)
    : m_database(database), m_taken(database.m_writeLock == nullptr)
{
    if (!m_taken) return;
    m_change = database.TakeWriteLock(CFileWriteLock::DefaultWait());
    try {
        database.FollowWritePermission();
    } catch (...) {
        database.ReleaseWriteLock();
        throw;
    }
}

bool CNativeGameDatabase::HeaderMayBeWritten() const
{
    return ::faccessat(AT_FDCWD, WideToUtf8(NativePath(m_headerPath)).c_str(), W_OK, AT_EACCESS) == 0;
}

void CNativeGameDatabase::FollowWritePermission()
{
    // The files' permissions as they are now decide, not as they were when
    // the family was opened: it is opened again when they changed.
    // A family opened read-only on request is left to its callers.
    if (m_readOnlyAsked || !m_headers.IsOpen()) return;
    if (HeaderMayBeWritten() == IsReadOnly()) {
        CloseAll();
        OpenFamily(false, false);
    }
    if (IsReadOnly()) throw CReadOnlyDatabaseException(m_path, DescribeReadOnly());
}

void CNativeGameDatabase::RecheckWritable()
{
    if (m_readOnlyAsked || !m_headers.IsOpen() || m_writeLock != nullptr) return;
    if (HeaderMayBeWritten() != IsReadOnly()) return;
    try {
        TakeWriteLock(CFileWriteLock::DefaultWait());
    } catch (const CFileException&) {
        // Opened again as it stands, as an open without the lock is.
    }
    try {
        if (HeaderMayBeWritten() == IsReadOnly()) {
            CloseAll();
            OpenFamily(false, false);
        }
    } catch (...) {
        ReleaseWriteLock();
        throw;
    }
    ReleaseWriteLock();
}

std::wstring CNativeGameDatabase::DescribeReadOnly()
{
    if (m_readOnlyAsked) return ReadOnlyDatabaseMessage(m_path);
    std::vector<std::wstring> files;
    for (const std::wstring& path : m_familyPaths)
        files.push_back(NativePath(path));
    return ReadOnlyDatabaseMessage(m_path, files);
}

CNativeGameDatabase::WriteHold::~WriteHold()
{
    if (m_taken) m_database.ReleaseWriteLock();
}

void CNativeGameDatabase::WriteHold::RefuseIfRenumbered() const
{
    if (m_change == OutsideChange::ReadAgain) throw CDatabaseChangedException(m_database.m_path);
}

OutsideChange CNativeGameDatabase::TakeWriteLock(std::chrono::milliseconds wait)
{
    m_writeLock = std::make_unique<CFileWriteLock>(NativePath(m_path), wait);
    try {
        return FollowFamilyLocked();
    } catch (...) {
        ReleaseWriteLock();
        throw;
    }
}

void CNativeGameDatabase::ReleaseWriteLock()
{
    if (m_writeLock == nullptr) return;
    // What this object wrote is what the next write compares with.
    RememberFamilyState();
    m_writeLock.reset();
}

CNativeGameDatabase::FamilyState CNativeGameDatabase::ReadFamilyState()
{
    FamilyState state;
    for (const std::wstring& path : m_familyPaths)
        state.files.push_back(FileIdentity::OfPath(NativePath(path)));
    state.firstGame = FirstGameFingerprint();
    return state;
}

uint64_t CNativeGameDatabase::FirstGameFingerprint()
{
    if (!m_headers.IsOpen() || GetGameCount() == 0) return 0;
    try {
        CGameHeader header;
        ReadHeader(header, 0);
        std::wstring key = header.m_white + L'\n' + header.m_black + L'\n' + header.m_event.m_name + L'\n' +
            header.m_event.m_site + L'\n' + header.m_eco + L'\n';
        for (const int value : {static_cast<int>(PackNameDate(header.m_date)), header.m_whiteElo, header.m_blackElo,
                                static_cast<int>(header.GetResult()), header.m_round[0], header.m_round[1]})
            key += std::to_wstring(value) + L' ';
        return std::hash<std::wstring>()(key) | 1; // 0 stands for no game
    } catch (const CException&) {
        return 1;
    }
}

OutsideChange CNativeGameDatabase::FollowFamilyLocked()
{
    const FamilyState now = ReadFamilyState();
    // Removed or renamed away: there is no family of that name to write into.
    if (now.files.empty() || !now.files[0]) CFileException::ThrowErrno(ENOENT, m_path);
    if (now == m_state && !m_repairPending && !HasWriterLeftovers(m_path)) return OutsideChange::None;
    const FamilyState before = m_state;
    const int games = GetGameCount();
    CloseAll();
    m_repairPending = false;
    OpenFamily(false, m_readOnlyAsked);
    const std::optional<FileIdentity> was = before.files.empty() ? std::nullopt : before.files[0];
    const std::optional<FileIdentity> is = m_state.files.empty() ? std::nullopt : m_state.files[0];
    const bool renumbered = !was || !is || !was->SameFile(*is) || is->size < was->size ||
        (before.firstGame != 0 && before.firstGame != m_state.firstGame);
    if (renumbered) {
        m_readGames.clear();
        ++m_generation;
        return OutsideChange::ReadAgain;
    }
    return GetGameCount() > games ? OutsideChange::GamesAdded : OutsideChange::None;
}

uint64_t CNativeGameDatabase::GameFingerprint(int number)
{
    // The record but its deletion mark, and the bytes of its game data and
    // annotation slots.
    NativeRecord record = m_headers.ReadRecord(number);
    record.flags &= static_cast<uint8_t>(~kNativeDeletedMark);
    uint8_t bytes[kNativeRecordSize] = {};
    EncodeGameRecord(record, bytes);
    uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](const uint8_t* data, size_t count) {
        for (size_t i = 0; i < count; ++i)
            hash = (hash ^ data[i]) * 1099511628211ull;
    };
    add(bytes, sizeof bytes);
    for (const auto which : {CNativeHeaderFile::Offset::GameData, CNativeHeaderFile::Offset::Annotation}) {
        const bool gameData = which == CNativeHeaderFile::Offset::GameData;
        CNativeDataFile& file = gameData ? m_gameData : m_annotations;
        // A record without a slot has none to look for (which would walk
        // every later record).
        if (!file.IsOpen() || (gameData ? record.gameDataOffset : record.annotationOffset) == 0) continue;
        const auto [offset, length] = m_headers.FindDataSlot(number, which);
        if (offset <= 0 || length == 0) continue;
        CFile& stream = file.Stream();
        const uint64_t end = length < 0 ? stream.GetLength() : static_cast<uint64_t>(offset + length);
        std::vector<uint8_t> slot(
            static_cast<size_t>(std::min<uint64_t>(end - std::min<uint64_t>(end, offset), 1 << 20)));
        stream.Seek(offset, SeekFrom::Begin);
        slot.resize(ReadExact(stream, slot.data(), slot.size()));
        add(slot.data(), slot.size());
    }
    return hash;
}

void CNativeGameDatabase::RememberReadGame(int number)
{
    constexpr size_t kRemembered = 16;
    std::erase_if(m_readGames, [number](const auto& read) { return read.first == number; });
    try {
        m_readGames.emplace_back(number, GameFingerprint(number));
    } catch (const CException&) {
        return; // a game that cannot be read whole is not checked
    }
    if (m_readGames.size() > kRemembered) m_readGames.erase(m_readGames.begin());
}

void CNativeGameDatabase::RefuseIfChangedSinceRead(int number)
{
    for (const auto& [read, fingerprint] : m_readGames) {
        if (read == number && fingerprint != GameFingerprint(number)) throw CDatabaseChangedException(m_path);
    }
}

void CNativeGameDatabase::UpdateReadGame(int number)
{
    if (std::any_of(m_readGames.begin(), m_readGames.end(),
                    [number](const auto& read) { return read.first == number; }))
        RememberReadGame(number);
}

OutsideChange CNativeGameDatabase::CheckForOutsideChanges()
{
    if (!m_headers.IsOpen() || m_writeLock != nullptr) return OutsideChange::None;
    if (!m_repairPending && ReadFamilyState() == m_state && !HasWriterLeftovers(m_path)) return OutsideChange::None;
    OutsideChange change = OutsideChange::None;
    try {
        change = TakeWriteLock(std::chrono::milliseconds(0));
    } catch (const CFileBusyException&) {
        return OutsideChange::None; // followed once the writer is done
    }
    ReleaseWriteLock();
    return change;
}

} // namespace talvorn
