#include "databases/pgn/PgnGameDatabase.h"

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnReader.h"
#include "core/util/CodePage.h"
#include "core/util/FileSystem.h"
#include "core/util/PathHelpers.h"
#include "databases/pgn/GameStartScanner.h"
#include "databases/pgn/PgnFilePieces.h"
#include "databases/pgn/PgnTextConversion.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/FileWriteLock.h"
#include "platform/FileWriters.h"
#include "platform/RegularFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <exception>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr size_t kRebuildChunk = 4096;
constexpr size_t kCopyChunk = 16384;
constexpr size_t kScanBuffer = 16384;
// Index entries read per read while checking the index on open: one read for
// files of up to this many games.
constexpr int kCheckBatch = 65536;

void ReadAt(CFile& file, uint64_t offset, void* buffer, size_t count)
{
    file.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    if (file.Read(buffer, count) != count) throw CFileException(CFileException::endOfFile, 0, file.GetFilePath());
}

void CopyBytes(CFile& from, uint64_t offset, uint64_t count, CFile& to)
{
    std::vector<char> buffer(kCopyChunk);
    from.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    while (count > 0) {
        const size_t part = static_cast<size_t>(std::min<uint64_t>(count, buffer.size()));
        if (from.Read(buffer.data(), part) != part)
            throw CFileException(CFileException::endOfFile, 0, from.GetFilePath());
        to.Write(buffer.data(), part);
        count -= part;
    }
}

} // namespace

CPGNGameDatabase::CPGNGameDatabase() = default;

CPGNGameDatabase::~CPGNGameDatabase()
{
    try {
        // An import that was not ended keeps what it stored, each game whole.
        if (m_journal) CommitJournal();
    } catch (const CException&) {
        // The journal stays: the next open takes the import back.
    }
    try {
        if (m_file && m_file->IsOpen()) m_file->Close();
    } catch (...) {
        // Nothing is left to save once the database goes away.
    }
    m_index.Close();
}

void CPGNGameDatabase::Open(const std::wstring& path, bool create, bool readOnly)
{
    m_path = path;
    m_indexPath = ChangeFileExtension(path, L"pgi");
    // A symbolic link given as the database leads to its file now (see
    // FollowGivenLink); from then on that file is opened by its own name,
    // never through a link that another user puts there later.
    m_openPath = FollowGivenLink(NativePath(path), !readOnly);
    const std::string nativeBytes = WideToUtf8(m_openPath);
    m_readOnlyAsked = readOnly;
    // Why a write is refused: a file the user may not write, or a read-only
    // file system.
    m_readOnlyError = readOnly ? EACCES : 0;
    if (!readOnly && ::access(nativeBytes.c_str(), F_OK) == 0 && ::access(nativeBytes.c_str(), W_OK) != 0)
        m_readOnlyError = errno;
    m_readOnly = m_readOnlyError != 0;

    // What a write of this database that was killed left beside it.
    if (!m_readOnly) RemoveStaleTemporaries(m_path);

    m_openFlags = CFile::shareDenyNone | (m_readOnly ? CFile::modeRead : CFile::modeReadWrite);
    unsigned flags = m_openFlags;
    const bool creating = create && !m_readOnly && ::access(nativeBytes.c_str(), F_OK) != 0;
    if (create && !m_readOnly) flags |= CFile::modeCreate | CFile::modeNoTruncate;
    const bool indexExisted = ::access(WideToUtf8(NativePath(m_indexPath)).c_str(), F_OK) == 0;
    m_file = OpenTextFile(flags);
    if (creating) {
        if (const std::optional<std::wstring> note = DescribePrivateNewFile(m_openPath)) m_sharingNote = *note;
    }
    if (m_file->GetLength() >= COffsetTableFile::kMaxStoredValue)
        throw CFileException(CFileException::invalidFile, EFBIG, path);

    // The index file is shared with every other handle on this file: it is
    // read, checked and rebuilt under the write lock, so that no writer
    // changes the text or the index halfway through, and the file state
    // remembered below is the one the index describes.
    std::optional<CFileWriteLock> lock;
    try {
        lock.emplace(NativePath(path));
        // Never through a link another user planted under the index's name.
        m_index.OpenBeside(m_indexPath, path);
    } catch (const CFileException& failure) {
        // A read-only folder, a writer that keeps the lock, a lock that
        // cannot be had or an index that may not be read: the index lives
        // in memory and the one on disk is left alone.
        m_index.UseMemory();
        // An index that stands but may not be used is told; a folder that
        // takes no new one is not worth a word at every open.
        struct stat standing { };
        if (lock.has_value() && ::lstat(WideToUtf8(NativePath(m_indexPath)).c_str(), &standing) == 0)
            m_indexNote = failure.GetMessageText();
    }
    // What a writer that was killed left is undone before anything is read.
    FinishInterruptedWrite(lock.has_value());
    // A database made here that cannot be made whole (a full disk) goes
    // again with its index, so that a failed New Database leaves nothing.
    struct UnmakeOnFailure {
        CPGNGameDatabase& database;
        const bool made;
        const bool removeIndex;
        const int exceptions = std::uncaught_exceptions();
        ~UnmakeOnFailure()
        {
            if (made && std::uncaught_exceptions() > exceptions) database.RemoveMadeFiles(removeIndex);
        }
    } unmake{*this, creating, creating && lock.has_value() && !indexExisted};
    // A new file starts empty, without a byte-order mark, as the files other
    // programs write: unmarked text is read as UTF-8 when it is valid UTF-8,
    // and what is written into an empty file is UTF-8.
    m_text.Open(*m_file);

    // An index this user may not write would make a database the user may
    // write read-only: it lives in memory, and the user is told.
    if (!m_readOnly && !m_index.InMemory() && m_index.IsReadOnly()) {
        m_indexNote = m_indexPath + L" may not be written by this user: the index is rebuilt in memory";
        m_index.UseMemory();
    }
    if (m_index.GetGameCount() == 0 || !IsIndexConsistent()) {
        m_rebuilt = true;
        if (m_index.IsReadOnly()) m_index.UseMemory();
        RebuildIndexAnyway();
    }
    // A new database whose index could not be written (a full disk) keeps
    // it in memory: the index file made for it goes again.
    if (unmake.removeIndex && m_index.InMemory()) ::unlink(WideToUtf8(NativePath(m_indexPath)).c_str());
    RememberFileState();
}

void CPGNGameDatabase::RemoveMadeFiles(bool withIndex)
{
    const std::optional<FileIdentity> made = FileIdentity::OfDescriptor(m_file->Descriptor());
    const std::optional<FileIdentity> named = FileIdentity::OfPath(NativePath(m_path));
    // Only the file made, and nothing in it.
    if (made && named && made->SameFile(*named) && named->size == 0) ::unlink(WideToUtf8(NativePath(m_path)).c_str());
    m_index.Close();
    if (withIndex) ::unlink(WideToUtf8(NativePath(m_indexPath)).c_str());
}

void CPGNGameDatabase::RebuildIndexAnyway(int firstGame)
{
    try {
        RebuildIndex(firstGame);
    } catch (const CFileException& failure) {
        if (m_index.InMemory() || failure.m_osError == EFBIG) throw;
        m_index.UseMemory(); // the index file can't be written
        RebuildIndex();
    }
}

void CPGNGameDatabase::RememberFileState()
{
    const std::optional<FileIdentity> state = FileIdentity::OfDescriptor(m_file->Descriptor());
    if (!state) return;
    m_readState = *state;
    // What a write at work appends is not read yet: its games come as
    // appended ones once it is done.
    if (m_readLimit) m_readState.size = std::min(m_readState.size, *m_readLimit);
    m_readFingerprint = FingerprintBefore(m_file->Descriptor(), m_readState.size);
}

OutsideChange CPGNGameDatabase::CheckForOutsideChanges()
{
    if (!m_file || !m_file->IsOpen()) return OutsideChange::None;
    const std::optional<FileIdentity> now = FileIdentity::OfPath(NativePath(m_path));
    if (now && Compare(m_readState, now) == FileChange::None) return OutsideChange::None;
    // Following the change rewrites the index file other handles share: only
    // under the write lock, and a writer still at work is followed later.
    std::optional<CFileWriteLock> lock;
    if (!m_index.InMemory()) {
        try {
            lock.emplace(NativePath(m_path), std::chrono::milliseconds(0));
        } catch (const CFileBusyException&) {
            return OutsideChange::None;
        } catch (const CFileLockRefusedException&) {
            // Never written without the lock: followed in memory.
            m_index.UseMemory();
        }
    }
    return FollowOutsideChanges(lock.has_value());
}

OutsideChange CPGNGameDatabase::FollowOutsideChanges(bool locked)
{
    FinishInterruptedWrite(locked);
    const std::optional<FileIdentity> now = FileIdentity::OfPath(NativePath(m_path));
    // Removed or renamed away: there is no file of that name to write into.
    if (!now) CFileException::ThrowErrno(ENOENT, m_path);
    switch (Compare(m_readState, now)) {
    case FileChange::None: return OutsideChange::None;
    case FileChange::Grew:
        if (FingerprintBefore(m_file->Descriptor(), m_readState.size) == m_readFingerprint) {
            // Appended to: the last game known may have grown too.
            const int count = GetGameCount();
            ClearNameCaches();
            RebuildIndexAnyway(count > 0 ? count - 1 : 0);
            RememberFileState();
            return OutsideChange::GamesAdded;
        }
        ReadAgain(false);
        return OutsideChange::ReadAgain;
    case FileChange::Rewritten: ReadAgain(false); return OutsideChange::ReadAgain;
    case FileChange::Replaced: ReadAgain(true); return OutsideChange::ReadAgain;
    }
    return OutsideChange::None;
}

void CPGNGameDatabase::ReadAgain(bool reopen)
{
    ++m_generation;
    ClearNameCaches();
    if (reopen) m_file = OpenTextFile(m_openFlags);
    if (m_file->GetLength() >= COffsetTableFile::kMaxStoredValue)
        throw CFileException(CFileException::invalidFile, EFBIG, m_path);
    // Its mark, and with it the code page, may have changed too.
    m_text.Open(*m_file, false);
    m_rebuilt = true;
    RebuildIndexAnyway();
    RememberFileState();
}

void CPGNGameDatabase::RefuseIfReadAgain()
{
    if (FollowOutsideChanges() == OutsideChange::ReadAgain) throw CDatabaseChangedException(m_path);
}

bool CPGNGameDatabase::IsIndexConsistent()
{
    const int count = m_index.GetGameCount();
    if (m_index.GetFile().GetLength() != m_index.ExpectedLength()) return false;
    const uint64_t fileLength = ReadableLength();
    std::vector<uint32_t> offsets(static_cast<size_t>(std::min(count + 1, kCheckBatch)));
    uint32_t previous = 0;
    uint32_t end = 0;
    for (int first = 0; first <= count;) {
        const int got = m_index.ReadOffsets(first, kCheckBatch, offsets.data());
        if (got == 0) return false;
        for (int i = 0; i < got; ++i) {
            const int k = first + i;
            if (k == count) {
                end = offsets[static_cast<size_t>(i)];
            } else {
                if (k > 0 && offsets[static_cast<size_t>(i)] < previous) return false;
                previous = offsets[static_cast<size_t>(i)];
            }
        }
        first += got;
    }
    if (end != fileLength) return false;
    const int unit = m_text.IsUtf16() ? 2 : 1;
    const bool bigEndian = m_text.IsUtf16BigEndian();
    // The first game is looked at from the text's start on; the last and the
    // middle one where their entries point.
    if (!FirstGameStartsAt(m_index.GetOffset(0), unit, bigEndian)) return false;
    for (const int k : {count - 1, count / 2}) {
        const uint64_t offset = m_index.GetOffset(k);
        if (offset + static_cast<uint64_t>(unit) > fileLength) return false;
        uint8_t bytes[2] = {};
        ReadAt(*m_file, offset, bytes, static_cast<size_t>(unit));
        const uint32_t c = unit == 1 ? bytes[0] : bigEndian ? (bytes[0] << 8 | bytes[1]) : (bytes[1] << 8 | bytes[0]);
        if (c != '[') return false;
    }
    return true;
}

bool CPGNGameDatabase::FirstGameStartsAt(uint64_t first, int unit, bool bigEndian)
{
    // An index that lost its leading entries is otherwise whole (rising
    // offsets, the file's end, games where it points): the text before its
    // first game must hold no game. A longer text before it has the file
    // scanned again.
    const uint64_t textOffset = m_text.GetTextOffset();
    if (first < textOffset || first - textOffset > kRebuildChunk) return false;
    if (first + static_cast<uint64_t>(unit) > ReadableLength()) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(first - textOffset) + static_cast<size_t>(unit));
    ReadAt(*m_file, textOffset, bytes.data(), bytes.size());
    CGameStartScanner scanner(unit, bigEndian, textOffset);
    std::vector<uint64_t> starts;
    scanner.Feed(bytes.data(), bytes.size(), starts);
    return !starts.empty() && starts.front() == first;
}

void CPGNGameDatabase::CheckOffsetLimit(uint64_t end, int entries) const
{
    if (end + static_cast<uint64_t>(entries) + 1 > COffsetTableFile::kMaxStoredValue)
        throw CFileException(CFileException::invalidFile, EFBIG, m_path);
}

void CPGNGameDatabase::RebuildIndex(int firstGame)
{
    const uint64_t textOffset = firstGame == 0 ? m_text.GetTextOffset() : m_index.GetOffset(firstGame);
    m_index.SetEntryCount(firstGame);
    const uint32_t first = static_cast<uint32_t>(textOffset);
    m_index.WriteOffsets(firstGame, 1, &first);

    CGameStartScanner scanner(m_text.IsUtf16() ? 2 : 1, m_text.IsUtf16BigEndian(), textOffset);
    std::vector<uint64_t> starts;
    std::vector<uint32_t> batch;
    int found = firstGame;
    auto flush = [&](bool all) {
        while (starts.size() >= COffsetTableFile::kBatch || (all && !starts.empty())) {
            const size_t take = std::min<size_t>(starts.size(), COffsetTableFile::kBatch);
            batch.clear();
            for (size_t i = 0; i < take; ++i) {
                CheckOffsetLimit(starts[i], found + static_cast<int>(i));
                batch.push_back(static_cast<uint32_t>(starts[i]));
            }
            m_index.WriteOffsets(found, static_cast<int>(take), batch.data());
            found += static_cast<int>(take);
            starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(take));
        }
    };
    uint8_t chunk[kRebuildChunk];
    const uint64_t readable = ReadableLength();
    m_file->Seek(static_cast<int64_t>(textOffset), SeekFrom::Begin);
    for (uint64_t at = textOffset; at < readable;) {
        const size_t got = m_file->Read(chunk, static_cast<size_t>(std::min<uint64_t>(sizeof chunk, readable - at)));
        if (got == 0) break;
        at += got;
        scanner.Feed(chunk, got, starts);
        flush(false);
    }
    flush(true);
    const uint64_t end = std::min(m_file->GetLength(), readable);
    CheckOffsetLimit(end, found);
    const uint32_t endEntry = static_cast<uint32_t>(end);
    m_index.WriteOffsets(found, 1, &endEntry);
    if (m_index.GetGameCount() != found) m_index.SetEntryCount(found);
}

void CPGNGameDatabase::CheckNumber(int number)
{
    if (number < 0 || number >= GetGameCount()) throw CInvalidArgException(L"game number out of range");
}

std::unique_ptr<CFile> CPGNGameDatabase::OpenTextFile(unsigned flags)
{
    std::unique_ptr<CFile> file = CreateTextFile();
    OpenTextFileInto(*file, flags);
    return file;
}

void CPGNGameDatabase::OpenTextFileInto(CFile& file, unsigned flags)
{
    // Opened to be written, the file is never reached through a symbolic
    // link that stands under its name.
    if ((flags & CFile::modeReadWrite) != 0) flags |= CFile::modeNoFollow;
    int error = 0;
    if (!file.TryOpen(m_openPath, flags, &error)) {
        if (error == ELOOP)
            throw CSideFileRefusedException(m_openPath, CSideFileRefusedException::Reason::SymbolicLink);
        CFileException::ThrowErrno(error, m_path);
    }
}

void CPGNGameDatabase::RecheckWritable()
{
    if (m_readOnlyAsked || !m_file || !m_file->IsOpen() || m_bulkLock != nullptr) return;
    const int error = ::access(WideToUtf8(m_openPath).c_str(), W_OK) == 0 ? 0 : errno;
    if ((error != 0) == m_readOnly) return;
    if (error != 0) {
        // Read-only from now on: the descriptor that may still write is
        // given up.
        m_readOnly = true;
        m_readOnlyError = error;
        m_openFlags = CFile::shareDenyNone | CFile::modeRead;
    } else {
        m_openFlags = CFile::shareDenyNone | CFile::modeReadWrite;
        m_readOnly = false;
        m_readOnlyError = 0;
    }
    // Another file under the name meanwhile is followed as any change is,
    // under the write lock (FollowOutsideChanges).
    m_file->Close();
    OpenTextFileInto(*m_file, m_openFlags);
    // An index file this user may not write keeps the database read-only:
    // it lives in memory from now on, as at an open.
    if (!m_readOnly && !m_index.InMemory() && m_index.IsReadOnly()) {
        m_indexNote = m_indexPath + L" may not be written by this user: the index is rebuilt in memory";
        m_index.UseMemory();
        RebuildIndexAnyway();
    }
}

std::wstring CPGNGameDatabase::DescribeReadOnly()
{
    if (m_readOnlyAsked) return ReadOnlyDatabaseMessage(m_path);
    return ReadOnlyDatabaseMessage(m_path, {m_openPath});
}

void CPGNGameDatabase::CheckWritable()
{
    RecheckWritable();
    if (IsReadOnly()) throw CReadOnlyDatabaseException(m_path, DescribeReadOnly());
}

std::string CPGNGameDatabase::ReadGameBytes(int number)
{
    CheckNumber(number);
    uint32_t length = 0;
    const uint64_t offset = m_index.GetGameExtent(number, &length);
    // What follows a game up to the next one (a file's end that became NUL
    // bytes) is read only as far as a game's text can reach.
    length = static_cast<uint32_t>(std::min<size_t>(length, CPgnFilePieces::kLongestGameText));
    std::string bytes(length, '\0');
    if (length > 0) ReadAt(*m_file, offset, bytes.data(), length);
    return bytes;
}

std::wstring CPGNGameDatabase::ReadGameText(int number)
{
    const std::string bytes = ReadGameBytes(number);
    std::wstring text;
    m_text.DecodeBytes(bytes.data(), bytes.size(), text);
    return text;
}

void CPGNGameDatabase::ReadGame(CGame& game, int number) { ReadGameUpToDamage(game, number); }

std::optional<PgnUnreadMove> CPGNGameDatabase::ReadGameUpToDamage(CGame& game, int number)
{
    return ReadPgnGameUpToDamage(ReadGameText(number), game);
}

std::optional<PgnUnreadMove> ReadGameUpToDamage(CGameDatabase& database, CGame& game, int number)
{
    if (auto* pgn = dynamic_cast<CPGNGameDatabase*>(&database)) return pgn->ReadGameUpToDamage(game, number);
    database.ReadGame(game, number);
    return std::nullopt;
}

void CPGNGameDatabase::ReadHeader(CGameHeader& header, int number)
{
    header = CGameHeader();
    ParsePgnHeader(ReadGameText(number), header);
}

unsigned CPGNGameDatabase::GetFileCodePage() const
{
    const unsigned codePage = m_text.GetCodePage();
    return codePage == kCodePageAnsi ? GetSystemAnsiCodePage() : codePage;
}

bool CPGNGameDatabase::NeedsUtf8(std::wstring_view text) const
{
    // An empty file is read as UTF-8: its first game is written in it.
    if (!m_file || m_file->GetLength() == 0) return false;
    return !CodePageHolds(text, GetFileCodePage());
}

std::wstring CPGNGameDatabase::DescribeChangesOnWrite(const CGame& game)
{
    if (!NeedsUtf8(WritePgnGame(game))) return {};
    return L"Its games were stored in " + DescribeCodePage(GetFileCodePage()) +
        L", which lacks letters of this game: the file is now in UTF-8, which keeps every letter.";
}

void CPGNGameDatabase::ConvertSplicing(uint64_t offset, uint64_t oldLength, std::wstring_view text)
{
    const unsigned codePage = GetFileCodePage();
    RequireNoLinkAt(m_openPath);
    SetIndexAsideOnDisk();
    try {
        ConvertPgnFileToUtf8(m_openPath, *m_file, codePage, m_text.GetTextOffset(), offset, oldLength, WideToUtf8(text),
                             COffsetTableFile::kMaxStoredValue);
    } catch (...) {
        IndexBackOnDisk();
        throw;
    }
    // The name now holds the new file: reopen it and index its games.
    m_convertedFrom = codePage;
    m_file->Close();
    OpenTextFileInto(*m_file, CFile::shareDenyNone | CFile::modeReadWrite);
    m_text.Open(*m_file, false);
    ClearNameCaches();
    RebuildIndexAnyway();
    IndexBackOnDisk();
    RememberFileState();
}

void CPGNGameDatabase::WriteGameText(int number, std::wstring_view text)
{
    if (NeedsUtf8(text)) {
        uint32_t oldLength = 0;
        const uint64_t offset = m_index.GetGameExtent(number, &oldLength);
        ConvertSplicing(offset, oldLength, text);
        return;
    }
    ReplaceGameText(number, WideToCodePage(text, m_text.GetCodePage()));
}

std::string CPGNGameDatabase::MissingSeparator(uint64_t end)
{
    const uint64_t textOffset = m_text.GetTextOffset();
    if (end <= textOffset) return {};
    const int unit = m_text.IsUtf16() ? 2 : 1;
    uint64_t start = end > textOffset + kRebuildChunk ? end - kRebuildChunk : textOffset;
    start += (start - textOffset) % static_cast<uint64_t>(unit);
    std::vector<uint8_t> tail(static_cast<size_t>(end - start));
    ReadAt(*m_file, start, tail.data(), tail.size());
    CGameStartScanner scanner(unit, m_text.IsUtf16BigEndian(), start, start == textOffset);
    std::vector<uint64_t> ignored;
    scanner.Feed(tail.data(), tail.size(), ignored);
    const int missing = scanner.MissingLineBreaks();
    const std::string_view lineBreak = *scanner.LastLineBreak() != '\0' ? scanner.LastLineBreak() : "\n";
    std::wstring separator;
    for (int i = 0; i < missing; ++i)
        separator.append(lineBreak.begin(), lineBreak.end());
    return WideToCodePage(separator, m_text.GetCodePage());
}

void CPGNGameDatabase::BeginBulkAppend()
{
    CheckWritable();
    m_bulkLock = std::make_unique<CFileWriteLock>(NativePath(m_path));
    FollowOutsideChanges();
    m_importStart = GetGameCount();
    m_importKept = 0;
}

void CPGNGameDatabase::EndBulkAppend()
{
    if (m_bulkLock == nullptr) return;
    // The import's journal, begun by its first append, goes once its games
    // are on the device: the import is done.
    if (m_journal) CommitJournal();
    RememberFileState();
    m_bulkLock.reset();
}

std::vector<std::wstring> CPGNGameDatabase::TakeNotes()
{
    std::vector<std::wstring> fresh(m_notes.begin() + static_cast<std::ptrdiff_t>(m_notesTaken), m_notes.end());
    m_notesTaken = m_notes.size();
    return fresh;
}

uint64_t CPGNGameDatabase::ReadableLength() const
{
    const uint64_t length = m_file->GetLength();
    return m_readLimit ? std::min(length, *m_readLimit) : length;
}

void CPGNGameDatabase::FinishInterruptedWrite(bool locked)
{
    // This object's own write is no interrupted one.
    if (m_journal) return;
    m_readLimit.reset();
    std::optional<PgnWriteJournal> journal = ReadPgnWriteJournal(m_openPath, m_file->GetLength());
    if (!journal) return;
    const auto note = [this](const std::wstring& text) {
        if (std::find(m_notes.begin(), m_notes.end(), text) == m_notes.end()) m_notes.push_back(text);
    };
    // Another writer at work, or a killed one's journal this user may not
    // act on: the file is read up to where it stood before the write.
    if (!locked || ::access(WideToUtf8(m_openPath).c_str(), W_OK) != 0) {
        m_readLimit = journal->length;
        if (locked)
            note(L"a write into " + m_path +
                 L" was interrupted: what it added is not read until a user who may write the file opens it");
        return;
    }
    // Undone through a handle of its own (this object may hold the file
    // open to read only), opened as every writer opens it: never through a
    // symbolic link that stands under its name.
    CFile file;
    OpenTextFileInto(file, CFile::shareDenyNone | CFile::modeReadWrite);
    // What the journal names lies within the file undone, too: the name
    // may hold another file than the one read by now.
    if (file.GetLength() != m_file->GetLength()) {
        journal = ReadPgnWriteJournal(m_openPath, file.GetLength());
        if (!journal) return;
    }
    if (!journal->oldBytes.empty()) {
        file.Seek(static_cast<int64_t>(journal->offset), SeekFrom::Begin);
        file.Write(journal->oldBytes.data(), journal->oldBytes.size());
    }
    if (file.GetLength() > journal->length) file.SetLength(journal->length);
    file.Flush();
    file.Close();
    RemovePgnWriteJournal(m_openPath);
    note(DescribeUndoneWrite(*journal, m_path));
}

void CPGNGameDatabase::BeginJournal(PgnWriteJournal journal)
{
    journal.length = m_file->GetLength();
    journal.games = GetGameCount();
    WritePgnWriteJournal(m_openPath, journal);
    m_journalEndEntry = m_index.GetOffset(journal.games);
    m_journal = std::move(journal);
}

void CPGNGameDatabase::CommitJournal()
{
    m_file->Flush();
    if (!m_index.InMemory()) m_index.GetFile().Flush();
    RemovePgnWriteJournal(m_openPath);
    m_journal.reset();
}

void CPGNGameDatabase::RollBackJournal()
{
    const PgnWriteJournal journal = *m_journal;
    if (!journal.oldBytes.empty()) {
        m_file->Seek(static_cast<int64_t>(journal.offset), SeekFrom::Begin);
        m_file->Write(journal.oldBytes.data(), journal.oldBytes.size());
    }
    UndoAppend(journal.games, journal.length, m_journalEndEntry);
    m_file->Flush();
    m_journal.reset();
    RemovePgnWriteJournal(m_openPath);
}

void CPGNGameDatabase::SetIndexAsideOnDisk()
{
    if (m_index.InMemory()) return;
    try {
        const uint8_t none[4] = {};
        CFile& file = m_index.GetFile();
        file.Seek(0, SeekFrom::Begin);
        file.Write(none, sizeof none);
        file.Flush();
    } catch (const CFileException&) {
        // An index file that takes no write is checked against the text at
        // the next open, as one a failed write left.
    }
}

void CPGNGameDatabase::IndexBackOnDisk()
{
    if (m_index.InMemory()) return;
    try {
        m_index.SetEntryCount(GetGameCount());
        m_index.GetFile().Flush();
    } catch (const CException&) {
        // Set aside on disk, the index is read anew at the next open.
    }
}

int CPGNGameDatabase::AppendGame(const CGame& game)
{
    CheckWritable();
    std::optional<CFileWriteLock> lock;
    if (m_bulkLock == nullptr) {
        lock.emplace(NativePath(m_path));
        FollowOutsideChanges();
    }
    const int count = GetGameCount();
    const uint64_t length = m_file->GetLength();
    const uint32_t endEntry = m_index.GetOffset(count);
    const std::wstring text = WritePgnGame(game);
    if (NeedsUtf8(text)) {
        // The rewrite is a commit of its own: an import's games so far are
        // kept with it.
        if (m_journal) CommitJournal();
        const uint64_t end =
            count == 0 ? std::max<uint64_t>(m_index.GetOffset(0), m_text.GetTextOffset()) : m_index.GetOffset(count);
        const std::string separator = MissingSeparator(end);
        // The separator's line breaks read the same in UTF-8.
        ConvertSplicing(end, length - std::min(end, length), std::wstring(separator.begin(), separator.end()) + text);
        if (m_bulkLock != nullptr) m_importKept = GetGameCount() - m_importStart;
        return GetGameCount() - 1;
    }
    // The old length is on the device before the first append: a save's
    // own journal, or the import's, which its later appends share.
    if (!m_journal) {
        PgnWriteJournal journal;
        journal.kind = m_bulkLock != nullptr ? PgnWriteJournal::Kind::Import : PgnWriteJournal::Kind::Save;
        journal.kept = m_importKept;
        BeginJournal(journal);
    }
    try {
        // An empty file's first game is written in UTF-8, which an unmarked
        // file is read in while it is valid UTF-8.
        if (count == 0 && length == 0) m_text.Open(*m_file);
        const uint64_t end =
            count == 0 ? std::max<uint64_t>(m_index.GetOffset(0), m_text.GetTextOffset()) : m_index.GetOffset(count);
        const std::string separator = MissingSeparator(end);
        const std::string bytes = WideToCodePage(text, m_text.GetCodePage());
        const uint64_t start = end + separator.size();
        CheckOffsetLimit(start + bytes.size(), count + 1);
        m_file->Seek(static_cast<int64_t>(end), SeekFrom::Begin);
        // The separator belongs to the previous game (or the text before all games).
        m_file->Write((separator + bytes).data(), separator.size() + bytes.size());
        const uint32_t entries[2] = {static_cast<uint32_t>(start), static_cast<uint32_t>(start + bytes.size())};
        m_index.WriteOffsets(count, 2, entries);
        if (m_bulkLock == nullptr) CommitJournal();
    } catch (...) {
        // A save goes, and an import's games with it.
        try {
            RollBackJournal();
        } catch (const CException&) {
            // The journal stays: the next open takes the write back.
            UndoAppend(count, length, endEntry);
        }
        throw;
    }
    if (m_bulkLock == nullptr) RememberFileState();
    ClearNameCaches();
    return GetGameCount() - 1;
}

void CPGNGameDatabase::UndoAppend(int count, uint64_t length, uint32_t endEntry)
{
    try {
        m_file->SetLength(length);
    } catch (const CException&) {
        // Cutting back asks for no room; a file that refuses it is read
        // again as it is at the next open.
    }
    try {
        if (m_index.GetGameCount() != count || m_index.GetOffset(count) != endEntry) {
            m_index.SetEntryCount(count);
            m_index.WriteOffsets(count, 1, &endEntry);
        }
    } catch (const CException&) {
        m_index.UseMemory();
        RebuildIndex();
    }
    RememberFileState();
}

void CPGNGameDatabase::ReplaceBytes(int number, uint64_t offset, uint64_t oldLength, std::string_view bytes)
{
    if (bytes.size() == oldLength) {
        // The old bytes are on the device before they are written over.
        PgnWriteJournal journal;
        journal.kind = PgnWriteJournal::Kind::Replace;
        journal.game = number;
        journal.offset = offset;
        journal.oldBytes.resize(bytes.size());
        ReadAt(*m_file, offset, journal.oldBytes.data(), journal.oldBytes.size());
        BeginJournal(std::move(journal));
        try {
            m_file->Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
            m_file->Write(bytes.data(), bytes.size());
            CommitJournal();
        } catch (...) {
            // Written over in place, the old text takes no more room than
            // the part of the new one that got there.
            try {
                RollBackJournal();
            } catch (const CException&) {
                // The journal stays: the next open puts the old text back.
            }
            throw;
        }
        return;
    }
    const uint64_t length = m_file->GetLength();
    RewriteFile([&](CFile& target) {
        CopyBytes(*m_file, 0, offset, target);
        target.Write(bytes.data(), bytes.size());
        CopyBytes(*m_file, offset + oldLength, length - offset - oldLength, target);
    });
}

void CPGNGameDatabase::RewriteFile(const std::function<void(CFile&)>& write)
{
    // A file with other names (hard links) is refused: they would keep the
    // old file. A symbolic link given as the database was followed when it
    // was opened; one that stands under the file's name now is refused.
    RequireNoLinkAt(m_openPath);
    RequireSingleName(m_openPath);
    SetIndexAsideOnDisk();
    try {
        ReplaceFileAtomically(m_openPath, write);
    } catch (...) {
        IndexBackOnDisk();
        throw;
    }
    // The name now holds the new file: reopen it.
    m_file->Close();
    OpenTextFileInto(*m_file, CFile::shareDenyNone | CFile::modeReadWrite);
}

void CPGNGameDatabase::ReplaceGame(const CGame& game, int number)
{
    CheckWritable();
    CFileWriteLock lock(NativePath(m_path));
    RefuseIfReadAgain();
    CheckNumber(number);
    WriteGameText(number, WritePgnGame(game));
}

void CPGNGameDatabase::ReplaceGameText(int number, std::string_view bytes)
{
    uint32_t oldLength = 0;
    const uint64_t offset = m_index.GetGameExtent(number, &oldLength);
    const uint64_t newEnd = m_file->GetLength() - oldLength + bytes.size();
    CheckOffsetLimit(newEnd, GetGameCount());
    ReplaceBytes(number, offset, oldLength, bytes);
    ClearNameCaches();
    try {
        m_index.ResizeEntry(number, static_cast<uint32_t>(bytes.size()));
        if (bytes.size() != oldLength) IndexBackOnDisk();
    } catch (const CException&) {
        // The game is written; the index is read from the text again.
        m_index.UseMemory();
        RebuildIndex();
    }
    RememberFileState();
}

void CPGNGameDatabase::ReplaceHeader(const CGameHeader& header, int number)
{
    CheckWritable();
    CFileWriteLock lock(NativePath(m_path));
    RefuseIfReadAgain();
    CheckNumber(number);
    ReplaceHeaderLocked(header, number);
}

void CPGNGameDatabase::ReplaceHeaderLocked(const CGameHeader& header, int number)
{
    const std::wstring stored = ReadGameText(number);
    CGame game;
    const bool damaged = ReadPgnGameUpToDamage(stored, game).has_value();
    game.SetHeader(header);
    if (!damaged) {
        WriteGameText(number, WritePgnGame(game));
        return;
    }
    // Written back whole, a damaged game would lose what follows its damage:
    // only its tags are written anew, its movetext stays as stored.
    std::wstring text;
    WritePgnTags(text, game);
    text.append(stored, PgnMoveTextStart(stored));
    WriteGameText(number, text);
}

void CPGNGameDatabase::DeleteGame(int number)
{
    CheckWritable();
    CFileWriteLock lock(NativePath(m_path));
    RefuseIfReadAgain();
    CheckNumber(number);
    uint32_t length = 0;
    const uint64_t offset = m_index.GetGameExtent(number, &length);
    ReplaceBytes(number, offset, length, {});
    ClearNameCaches();
    try {
        m_index.RemoveEntry(number);
        IndexBackOnDisk();
    } catch (const CException&) {
        m_index.UseMemory();
        RebuildIndex();
    }
    RememberFileState();
}

void CPGNGameDatabase::DeleteGames(const std::vector<int>& numbers)
{
    CheckWritable();
    CFileWriteLock lock(NativePath(m_path));
    RefuseIfReadAgain();
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (const int number : sorted)
        CheckNumber(number);
    if (sorted.empty()) return;
    const uint64_t length = m_file->GetLength();
    // One new file without the games: a failure leaves every game.
    RewriteFile([&](CFile& target) {
        uint64_t kept = 0;
        for (const int number : sorted) {
            uint32_t gameLength = 0;
            const uint64_t offset = m_index.GetGameExtent(number, &gameLength);
            CopyBytes(*m_file, kept, offset - kept, target);
            kept = offset + gameLength;
        }
        CopyBytes(*m_file, kept, length - kept, target);
    });
    ClearNameCaches();
    try {
        for (auto number = sorted.rbegin(); number != sorted.rend(); ++number)
            m_index.RemoveEntry(*number);
        IndexBackOnDisk();
    } catch (const CException&) {
        m_index.UseMemory();
        RebuildIndex();
    }
    RememberFileState();
}

int64_t CPGNGameDatabase::GetModificationTime()
{
    if (!m_file || !m_file->IsOpen()) return static_cast<int64_t>(std::time(nullptr));
    int64_t latest = GetFileWriteTime(m_path);
    if (!m_index.InMemory()) latest = std::max(latest, GetFileWriteTime(m_indexPath));
    return latest;
}

void CPGNGameDatabase::ClearNameCaches()
{
    m_players.clear();
    m_events.clear();
    m_sites.clear();
    for (auto& keys : m_sortKeys)
        keys.reset();
}

std::unique_ptr<CGameIndexList> CPGNGameDatabase::SortListByColumn(const CGameIndexList& list, int column,
                                                                   bool ascending)
{
    const int count = GetGameCount();
    if (column <= kColumnNumber || column >= CColumnSortKeys::kColumns)
        return CGameDatabase::SortListByColumn(list, column, ascending);
    for (int i = 0; i < list.GetCount(); ++i)
        CheckNumber(list.GetAt(i));
    std::unique_ptr<CColumnSortKeys>& cached = m_sortKeys[static_cast<size_t>(column)];
    if (!cached || cached->GetGameCount() != count) {
        cached.reset();
        auto keys = std::make_unique<CColumnSortKeys>(column);
        keys->Reserve(count);
        CGameHeader header;
        ScanGames([&](int, std::wstring_view text) {
            header = CGameHeader();
            ParsePgnHeader(text, header);
            keys->Add(header);
            return true;
        });
        keys->Finish();
        if (keys->GetGameCount() != count) return CGameDatabase::SortListByColumn(list, column, ascending);
        cached = std::move(keys);
    }
    return cached->Sort(list, ascending);
}

void CPGNGameDatabase::ScanGames(const std::function<bool(int, std::wstring_view)>& perGame)
{
    const int count = GetGameCount();
    std::vector<uint32_t> offsets(COffsetTableFile::kBatch);
    std::vector<char> buffer(kScanBuffer);
    std::wstring text;
    for (int first = 0; first < count;) {
        const int got = m_index.ReadOffsets(first, COffsetTableFile::kBatch, offsets.data());
        if (got < 2) break;
        // got offsets cover got - 1 games; read as many as fit per read.
        for (int i = 0; i < got - 1;) {
            const uint64_t start = offsets[static_cast<size_t>(i)];
            int j = i + 1;
            while (j < got - 1 && offsets[static_cast<size_t>(j) + 1] - start <= buffer.size())
                ++j;
            // A single game longer than the buffer is read as far as a game's
            // text can reach (as ReadGameBytes does).
            const uint64_t span = std::min<uint64_t>(offsets[static_cast<size_t>(j)] - start,
                                                     std::max(buffer.size(), CPgnFilePieces::kLongestGameText));
            if (span > buffer.size()) buffer.resize(static_cast<size_t>(span));
            ReadAt(*m_file, start, buffer.data(), static_cast<size_t>(span));
            for (int g = i; g < j; ++g) {
                const uint64_t from = offsets[static_cast<size_t>(g)] - start;
                const uint64_t to = std::min<uint64_t>(offsets[static_cast<size_t>(g) + 1] - start, span);
                m_text.DecodeBytes(buffer.data() + from, static_cast<size_t>(to - from), text);
                if (!perGame(first + g, text)) return;
            }
            i = j;
        }
        first += got - 1;
    }
}

} // namespace talvorn
