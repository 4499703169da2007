/*
 * Keeps rendered copies of database records on disk and a list of them in the settings. A request
 * trims the folder, loads the list, looks for the entry of the same database path and record
 * number, and returns its file when that is newer than the database. Otherwise it renders the
 * record in memory, writes it under a new name and stores the list again. The object itself holds
 * no list: the settings blob and the folder are the state that calls share.
 */
#include "views/documents/HtmlCache.h"

#include "core/pgn/PgnGame.h"
#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/FileSystem.h"
#include "core/util/SizedBlock.h"
#include "core/util/StreamStrings.h"
#include "databases/FileFormats.h"
#include "platform/Exception.h"
#include "platform/Guid.h"
#include "platform/MemFile.h"
#include "platform/ProgramFolder.h"
#include "views/documents/HtmlRewriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace talvorn {
namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

std::string NarrowPath(const std::wstring& path) { return WideToCodePage(path, kCodePageUtf8); }

int64_t SystemNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::wstring FileNameOf(const std::wstring& path)
{
    return CodePageToWide(std::filesystem::path(NarrowPath(path)).filename().string(), kCodePageUtf8);
}

// Text as HTML character data: markup characters and everything beyond
// ASCII as references, so the page reads the same in any code page.
std::string HtmlEscape(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text) {
        switch (c) {
        case L'&': out += "&amp;"; break;
        case L'<': out += "&lt;"; break;
        case L'>': out += "&gt;"; break;
        case L'"': out += "&quot;"; break;
        default:
            // The reference is the character's code in decimal: U+00E9 is written as "&#233;".
            if (c < 0x80)
                out += static_cast<char>(c);
            else
                out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
        }
    }
    return out;
}

// A game asked for as a record: its PGN text and a link that loads it.
void RenderGameRecord(CGameDatabase& database, int index, CFile& output)
{
    CGame game;
    database.ReadGame(game, index);
    const CGameHeader& header = game.GetHeader();
    const std::wstring title = header.GetWhite() + L" - " + header.GetBlack();
    // Readers and links count from 1, the index from 0: index 41 shows as game 42 and links as
    // "gm:42@" and the path.
    const std::string number = std::to_string(index + 1);
    // The tags line by line, the moves as a paragraph that wraps.
    std::wstring tags, moves;
    WritePgnTags(tags, game);
    WritePgnMoveText(moves, game);
    const std::string html = "<html><head><title>" + HtmlEscape(title) + "</title></head><body>\n<h3>" +
        HtmlEscape(title) + "</h3>\n<p>Game " + number + " of " + HtmlEscape(FileNameOf(database.GetPath())) +
        ": <a href=\"gm:" + number + "@" + HtmlEscape(database.GetPath()) + "\">load it on the board</a></p>\n<pre>" +
        HtmlEscape(tags) + "</pre>\n<p>" + HtmlEscape(moves) + "</p>\n</body></html>\n";
    output.Write(html.data(), html.size());
}

// Deleting fails quietly: the file stays counted.
bool RemoveFile(const std::wstring& path) { return std::remove(NarrowPath(path).c_str()) == 0; }

// Creates the file only when no file of that name exists; false then.
bool WriteNewFile(const std::wstring& path, const std::vector<unsigned char>& bytes)
{
    // O_EXCL makes the test for an existing file and its creation one step, so two processes that
    // pick the same name cannot both get it.
    const int fd = ::open(NarrowPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Only a taken name returns false. Any other error has to throw, because RenderToNewFile
        // answers false with another name and would loop for ever on, say, a missing folder.
        if (errno == EEXIST) return false;
        CFileException::ThrowErrno(errno, path);
    }
    size_t done = 0;
    // A write may take fewer bytes than it was given, so each pass goes on from what is done. An
    // interrupted call wrote nothing and is repeated.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // Saved first, because closing and removing may change errno. A write that returns 0
            // sets no errno and is reported as a full disk.
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            RemoveFile(path);
            CFileException::ThrowErrno(error, path);
        }
        done += static_cast<size_t>(written);
    }
    // Closing can still report a failed write, so the file counts as written only after it. On
    // failure the partial file is removed.
    if (::close(fd) != 0) {
        const int error = errno;
        RemoveFile(path);
        CFileException::ThrowErrno(error, path);
    }
    return true;
}

} // namespace

std::vector<CHtmlCacheEntry> ReadHtmlCacheEntries(const SettingBlob& blob)
{
    std::vector<CHtmlCacheEntry> entries;
    CMemFile stream(blob.data(), blob.size());
    if (blob.size() < 4) return entries;
    const uint32_t count = ReadRaw32(stream);
    try {
        // The stored count is only an upper limit. Nothing is reserved from it, so a damaged, huge
        // count costs nothing: the loop ends when fewer than four bytes are left.
        for (uint32_t i = 0; i < count; ++i) {
            // A block needs its length and two string lengths at least.
            if (stream.GetLength() - stream.GetPosition() < 4) break;
            CSizedBlockReader block(stream);
            if (block.GetBlockEnd() > stream.GetLength()) break;
            CHtmlCacheEntry entry;
            ReadWordLengthString(stream, entry.m_sourcePath, kCodePageUtf8);
            ReadWordLengthString(stream, entry.m_cacheFile, kCodePageUtf8);
            // The index and the reserved word take four bytes each; an entry without both is not
            // added.
            if (block.GetBytesLeftInBlock() < 8) break;
            entry.m_textIndex = static_cast<int32_t>(ReadRaw32(stream));
            entry.m_reserved = ReadRaw32(stream);
            entries.push_back(std::move(entry));
        }
    } catch (const CException&) {
        // Damage ends the list; what came before it stays.
    }
    return entries;
}

SettingBlob WriteHtmlCacheEntries(const std::vector<CHtmlCacheEntry>& entries)
{
    CMemFile stream;
    WriteRaw32(stream, static_cast<uint32_t>(entries.size()));
    for (const CHtmlCacheEntry& entry : entries) {
        CSizedBlockWriter block(stream);
        // The order must match ReadHtmlCacheEntries: source path, cache file, index, reserved
        // word. A change on one side alone makes stored lists unreadable.
        WriteWordLengthString(stream, entry.m_sourcePath, kCodePageUtf8);
        WriteWordLengthString(stream, entry.m_cacheFile, kCodePageUtf8);
        WriteRaw32(stream, static_cast<uint32_t>(entry.m_textIndex));
        WriteRaw32(stream, entry.m_reserved);
    }
    return stream.TakeBytes();
}

std::wstring MakeHtmlCacheFileName()
{
    const CGuid guid = CreateGuid();
    wchar_t text[64];
    // The first three groups of a GUID are held low byte first, so their bytes are printed in
    // reverse: 00 01 02 03 gives "03020100". The last eight bytes go in order. The name has 47
    // characters and fits the buffer with its terminator.
    std::swprintf(text, 64, L"tmp{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}.krhtm", guid[3],
                  guid[2], guid[1], guid[0], guid[5], guid[4], guid[7], guid[6], guid[8], guid[9], guid[10], guid[11],
                  guid[12], guid[13], guid[14], guid[15]);
    return text;
}

std::wstring GetHtmlCacheFolder() { return GetWritableDataFolder() + L"/Temp"; }

CHtmlCache::CHtmlCache(CSettingsStore& settings, std::wstring folder, Clock clock)
    : m_settings(settings), m_folder(std::move(folder)), m_clock(clock ? std::move(clock) : Clock(SystemNow))
{ }

std::vector<CHtmlCacheEntry> CHtmlCache::LoadEntries() const
{
    return ReadHtmlCacheEntries(m_settings.GetBlob(kHtmlCacheEntriesKey));
}

void CHtmlCache::StoreEntries(const std::vector<CHtmlCacheEntry>& entries)
{
    const SettingBlob blob = WriteHtmlCacheEntries(entries);
    m_settings.SetBlob(kHtmlCacheEntriesKey, blob.data(), blob.size());
}

void CHtmlCache::CleanHtmlCache(uint64_t maxBytes, int maxDays)
{
    std::vector<FileFindRecord> files;
    FindFilesByPatternList(L"*.krhtm", m_folder, files);
    uint64_t total = 0;
    for (const FileFindRecord& file : files)
        total += file.m_size;
    std::stable_sort(files.begin(), files.end(), [](const FileFindRecord& a, const FileFindRecord& b) {
        if (a.IsFolder() != b.IsFolder()) return a.IsFolder();
        return a.m_writeTime < b.m_writeTime;
    });
    const int64_t cutoff = m_clock() - int64_t{maxDays} * kSecondsPerDay;
    for (const FileFindRecord& file : files) {
        // Example with a limit of 262144 and two recent files of 200000 and 100000 bytes: the
        // total of 300000 is too high, so the older one goes; 100000 is below the limit and the
        // loop stops at the second.
        if (total < maxBytes && file.m_writeTime >= cutoff) break;
        // A file that cannot be deleted leaves the total as it was, so the next one is tried in
        // its place. The minimum keeps the unsigned total from wrapping below zero.
        if (RemoveFile(m_folder + L"/" + file.m_name)) total -= std::min(total, file.m_size);
    }

    if (m_settings.FindEntry(kHtmlCacheEntriesKey) == nullptr) return;
    std::vector<CHtmlCacheEntry> entries = LoadEntries();
    // Runs after the deletions, so the entries of files removed just now drop out as well.
    std::erase_if(entries, [](const CHtmlCacheEntry& entry) {
        return !FileExists(entry.m_cacheFile) || !FileExists(entry.m_sourcePath);
    });
    StoreEntries(entries);
}

std::wstring CHtmlCache::GetHtmlCacheFile(CGameDatabase& database, int textIndex)
{
    // Must come before LoadEntries: cleaning rewrites the stored list, and a copy loaded earlier
    // would bring the dropped entries back when it is stored below.
    CleanHtmlCache(kHtmlCacheMaxBytes, kHtmlCacheMaxDays);
    std::vector<CHtmlCacheEntry> entries = LoadEntries();
    const CHtmlCacheEntry key{database.GetPath(), textIndex, {}, 0};
    // The comparison of whole entries would not do here, as it includes the cache file, which the
    // key leaves empty.
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const CHtmlCacheEntry& entry) {
        return entry.m_sourcePath == key.m_sourcePath && entry.m_textIndex == key.m_textIndex &&
            entry.m_reserved == key.m_reserved;
    });
    if (found != entries.end()) {
        if (FileExists(found->m_cacheFile)) {
            // Equal times count as stale, since they cannot tell whether the database changed
            // before or after the rendering.
            if (GetFileWriteTime(found->m_cacheFile) > database.GetModificationTime()) return found->m_cacheFile;
            RemoveFile(found->m_cacheFile);
        }
        // Keeps one entry per record, as a new one is appended below. The iterator is invalid from
        // here on.
        entries.erase(found);
    }
    // When rendering throws, the list is not stored and may still name a file removed above. The
    // next cleaning drops that entry because its file is gone.
    const std::wstring file = RenderToNewFile(database, textIndex);
    entries.push_back({key.m_sourcePath, textIndex, file, 0});
    StoreEntries(entries);
    return file;
}

std::wstring CHtmlCache::RenderToNewFile(CGameDatabase& database, int textIndex)
{
    const int count = database.GetGameCount();
    if (textIndex < 0 || textIndex >= count) {
        const std::wstring name = FileNameOf(database.GetPath());
        throw CInvalidArgException(name + L" holds " + std::to_wstring(count) + L" records: there is no record " +
                                   std::to_wstring(textIndex + 1) + L".");
    }
    // Rendered in memory first, so an error while reading or rendering leaves no half-written file
    // in the folder.
    CMemFile rendered;
    if (database.IsTextRecord(textIndex)) {
        CDatabaseText text;
        database.ReadText(text, textIndex);
        RenderHtmlDocument(text, textIndex, rendered, database);
    } else {
        RenderGameRecord(database, textIndex, rendered);
    }
    // A failure here needs no handling: without the folder, WriteNewFile fails to create its file
    // and throws with the path.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(NarrowPath(m_folder)), ignored);
    // A fresh name until one is free; the file is created only if it is.
    for (;;) {
        const std::wstring path = m_folder + L"/" + MakeHtmlCacheFileName();
        if (WriteNewFile(path, rendered.Bytes())) return path;
    }
}

std::wstring CHtmlCache::GetHtmlCacheFileForPath(const std::wstring& databasePath, CDatabaseOpenContext& context,
                                                 int textIndex)
{
    // The database stays open until this call returns, which covers the rendering; the result is
    // only a path and does not depend on it.
    std::unique_ptr<CGameDatabase> database = OpenGameDatabase(databasePath, context, false, true);
    if (!database) {
        const std::wstring name = FileNameOf(databasePath);
        throw CInvalidArgException(name + L": the program cannot open files of this kind");
    }
    return GetHtmlCacheFile(*database, textIndex);
}

} // namespace talvorn
