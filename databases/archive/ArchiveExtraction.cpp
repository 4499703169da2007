/*
 * Unpacks a container in two steps: planning reads and checks the entry table without writing
 * anything, and writing carries out the plan. The list of targets links the two, so
 * WriteArchiveEntries needs a plan made for the same container. Entries are decoded under
 * temporary names and renamed at the end, while an undo object remembers what was made until the
 * commit. The last function joins both steps and offers the extracted files to the database opener
 * in the container's order. Failures travel as exceptions, while a cancelled extraction ends in a
 * null result.
 */
#include "databases/archive/ArchiveExtraction.h"

#include "core/util/CopyStream.h"
#include "core/util/PathHelpers.h"
#include "core/util/ProgressJob.h"
#include "core/util/TextUtilities.h"
#include "databases/archive/ArchiveDamage.h"
#include "databases/archive/ArchiveEntryStream.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <unistd.h>

namespace talvorn {

namespace fs = std::filesystem;

namespace {

// Paths cross between the program's text and the file system as UTF-8, never
// through the locale (which may not know the characters of a name).
fs::path PathOf(const std::wstring& text) { return fs::path(WideToUtf8(text)); }

std::wstring TextOf(const fs::path& path) { return Utf8ToWide(path.string()); }

// Decodes each sequence to its code point, because the bit patterns alone would let through
// overlong forms, surrogates and values above 0x10FFFF.
bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t value = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        if ((byte & 0xE0) == 0xC0) {
            extra = 1;
            value = byte & 0x1Fu;
        } else if ((byte & 0xF0) == 0xE0) {
            extra = 2;
            value = byte & 0x0Fu;
        } else if ((byte & 0xF8) == 0xF0) {
            extra = 3;
            value = byte & 0x07u;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text is refused before it is read.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        // Indexed by the number of continuation bytes: the smallest value that needs that many.
        // The bytes C0 AF decode to 0x2F, a "/" in two bytes; that is below 0x80 and is refused,
        // so no separator gets past the split into components.
        const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        if (value >= 0x80 && value < 0xA0) return false; // C1 control characters
        i += extra + 1;
    }
    return true;
}

[[noreturn]] void RefuseRecord(const CArchiveFile& container, const wchar_t* what)
{
    // Garbage records are what a wrong key makes of a protected container.
    if (container.IsProtected()) ThrowWrongPassword();
    ThrowArchiveDamaged(what);
}

// Looks at the path itself and not at what a link points to, so a link whose target is missing
// still counts as existing.
bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Compares whole components, so "/a/bc" is not inside "/a/b". A path equal to the folder counts as
// inside, which is why the loops that walk upwards also test for the root.
bool IsInside(const fs::path& path, const fs::path& folder)
{
    const auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// The folder's canonical form; the path itself when it can't be resolved.
fs::path Resolved(const fs::path& path)
{
    // weakly_canonical resolves links in the part of the path that exists and keeps the rest, so a
    // target that has not been made yet can be compared too.
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : resolved;
}

// The name is made from the target's, as in "games.pgn.part812.0.0" for process 812, entry 0 and
// attempt 0. It lies in the target's own folder, so the later rename stays within one file system.
fs::path TemporaryPath(const fs::path& target, int index)
{
    for (int attempt = 0;; ++attempt) {
        fs::path candidate = target;
        candidate += ".part" + std::to_string(::getpid()) + "." + std::to_string(index) + "." + std::to_string(attempt);
        if (!Exists(candidate)) return candidate;
    }
}

// Removes what a failed extraction made, newest first.
class CExtractionUndo {
public:
    ~CExtractionUndo()
    {
        // The removals below ignore errors, since a destructor that runs during an exception must
        // not throw another one.
        if (m_committed) return;
        std::error_code error;
        for (auto file = m_files.rbegin(); file != m_files.rend(); ++file)
            fs::remove(*file, error);
        // Folders are recorded parent first, so the reverse order empties a parent before its turn
        // comes. A folder that holds anything else stays, because remove takes only empty folders.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
            fs::remove(*folder, error);
    }
    void AddFile(const fs::path& path) { m_files.push_back(path); }
    void AddFolder(const fs::path& path) { m_folders.push_back(path); }
    void Commit() { m_committed = true; }

private:
    std::vector<fs::path> m_files;
    std::vector<fs::path> m_folders;
    bool m_committed = false;
};

void MakeParentFolders(const fs::path& target, const fs::path& root, CExtractionUndo& undo)
{
    // Collected from the target upwards and made in reverse. For root "/out" and target
    // "/out/a/b/x.pgn" the list is "/out/a/b", "/out/a", and "/out/a" is made first. The root
    // itself is not in the list and is not made here.
    std::vector<fs::path> missing;
    for (fs::path folder = target.parent_path(); folder != root && IsInside(folder, root);
         folder = folder.parent_path())
        missing.push_back(folder);
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        std::error_code error;
        if (fs::is_directory(*folder, error)) continue;
        if (!fs::create_directory(*folder, error) || error)
            CFileException::ThrowErrno(error ? error.value() : EEXIST, TextOf(*folder));
        undo.AddFolder(*folder);
    }
    // A folder of the tree that is a link to elsewhere must not take the file.
    if (!IsInside(Resolved(target.parent_path()), Resolved(root))) CFileException::ThrowErrno(EACCES, TextOf(target));
}

} // namespace

// Splits at both separators and refuses an empty part, which covers a leading, trailing or doubled
// separator: "/a" begins with an empty part.
bool IsSafeArchiveEntryName(std::string_view name)
{
    if (name.empty() || !IsValidUtf8(name)) return false;
    size_t start = 0;
    for (;;) {
        const size_t end = name.find_first_of("\\/", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Bytes from 0x80 up belong to longer sequences, whose control characters IsValidUtf8 has
    // refused already. The colon is what a drive name would need.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == ':') return false;
    }
    return true;
}

std::vector<CArchiveTarget> PlanArchiveExtraction(CArchiveFile& container, const std::wstring& folder,
                                                  const CArchiveExtractionRules& rules)
{
    const CArchiveHeader& header = container.GetHeader();
    const uint64_t length = container.GetDataLength();
    const int count = container.GetEntryCount();
    // Records shorter than the bytes read from each would overlap, and a
    // record size of 0 would make every entry the same one.
    if (count > 0 && header.recordSize < kArchiveRecordSize)
        RefuseRecord(container, L"a record size below the 149 bytes of an entry record");
    // Testing the count first keeps count - 1 from wrapping. Only the 149 bytes read from the last
    // record must fit: three records of 149 bytes at offset 8 need 8 + 298 + 149 = 455 bytes.
    if (count > 0 &&
        header.tableOffset + static_cast<uint64_t>(count - 1) * header.recordSize + kArchiveRecordSize > length)
        RefuseRecord(container, L"entry table beyond the end of the file");
    fs::path root = fs::absolute(PathOf(NativePath(folder.empty() ? L"." : folder))).lexically_normal();
    // A normalized "/out/" keeps an empty last component that no target path would match, so the
    // root is reduced to "/out".
    if (!root.has_filename()) root = root.parent_path();
    // Kept in resolved form so that an entry can't name the container being read, not even through
    // a link.
    const fs::path self = Resolved(PathOf(NativePath(container.GetPath())));
    std::vector<CArchiveTarget> targets;
    uint64_t total = 0;
    uint64_t written = 0;
    for (int i = 0; i < count; ++i) {
        CArchiveTarget target;
        target.entry = container.ReadEntry(i);
        const CArchiveEntry& entry = target.entry;
        if (!IsSafeArchiveEntryName(entry.name)) RefuseRecord(container, L"entry name outside the folder");
        // Every block carries at least its 4-byte head; stored blocks carry
        // their content as well.
        const uint64_t blocks = ArchiveBlockCount(entry.size);
        const uint64_t least = 4 * blocks + (entry.compressed ? 0 : entry.size);
        // The offset is compared first so that length - offset can't wrap.
        if (entry.offset > length || least > length - entry.offset)
            RefuseRecord(container, L"entry data beyond the end of the file");
        std::string native = entry.name;
        // The file system takes "\" as an ordinary character of a name, so it has to become "/"
        // before the path is split into folders.
        std::replace(native.begin(), native.end(), '\\', '/');
        const fs::path path = (root / fs::path(native)).lexically_normal();
        if (!IsInside(path, root) || Resolved(path) == self) RefuseRecord(container, L"entry name outside the folder");
        target.path = TextOf(path);
        target.folder = TextOf(root);
        std::error_code error;
        // A folder of that name can't be replaced by a file.
        if (fs::is_directory(fs::symlink_status(path, error)))
            target.write = false;
        else if (Exists(path))
            target.write = rules.mayOverwrite && rules.mayOverwrite(target.path);
        // The two sums serve different limits: total counts kept files as well and is held against
        // the size limit, written counts what will take up disk space. At most 65,535 sizes of 32
        // bits can't overflow 64 bits.
        total += entry.size;
        if (target.write) written += entry.size;
        targets.push_back(std::move(target));
    }
    // An entry whose name is a folder of another entry's name can't be placed.
    std::set<fs::path> paths;
    // All paths are gathered before the search, so the order of the entries doesn't matter: "a"
    // clashes with "a/b.pgn" whichever comes first.
    for (const CArchiveTarget& target : targets)
        paths.insert(PathOf(target.path));
    for (const CArchiveTarget& target : targets)
        for (fs::path folder = PathOf(target.path).parent_path(); folder != root && IsInside(folder, root);
             folder = folder.parent_path())
            if (paths.count(folder) != 0) RefuseRecord(container, L"an entry's name is another entry's folder");
    if (total > rules.sizeLimit) throw CKRZException(L"The archive's entries are larger than the size limit");
    std::error_code error;
    // The whole sum has to fit because all temporary files exist side by side before the first
    // rename, while the files they replace are still there. When the free space can't be read,
    // this test is skipped.
    const fs::space_info space = fs::space(Resolved(root), error);
    if (!error && written > space.available)
        throw CKRZException(L"The archive's entries do not fit into the free space of the folder");
    return targets;
}

void WriteArchiveEntries(CArchiveFile& container, const std::vector<CArchiveTarget>& targets, CProgressSink* sink)
{
    uint64_t total = 0;
    for (const CArchiveTarget& target : targets)
        if (target.write) total += target.entry.size;
    if (sink) sink->SetRange(static_cast<int64_t>(total));
    // Declared outside the loop so that it outlives the stream and file of each pass.
    CExtractionUndo undo;
    std::vector<std::pair<fs::path, fs::path>> renames;
    for (size_t i = 0; i < targets.size(); ++i) {
        const CArchiveTarget& target = targets[i];
        if (!target.write) continue;
        const fs::path path = PathOf(target.path);
        MakeParentFolders(path, PathOf(target.folder), undo);
        const fs::path temporary = TemporaryPath(path, static_cast<int>(i));
        CArchiveEntryStream stream(container, target.entry);
        CFile file;
        // Noted before Open, so that a file left by a failed open or a broken copy is removed too.
        // Removing a path that was never made does nothing.
        undo.AddFile(temporary);
        file.Open(TextOf(temporary), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        std::unique_ptr<CProgressSink> section = sink ? sink->CreateSection(static_cast<int>(i)) : nullptr;
        const bool completed = CopyStreamWithProgress(file, stream, section.get());
        file.Flush();
        file.Close();
        if (!completed) throw CArchiveExtractionCancelled();
        renames.emplace_back(temporary, path);
    }
    // Reached only when every planned entry has been decoded, so damage in the last entry still
    // leaves existing files as they were. A rename replaces a file of the same name.
    for (const auto& [temporary, path] : renames) {
        std::error_code error;
        fs::rename(temporary, path, error);
        if (error) CFileException::ThrowErrno(error.value(), TextOf(path));
    }
    undo.Commit();
    if (sink) sink->Finish();
}

std::vector<CArchiveTarget> ExtractAllEntries(CArchiveFile& container, const std::wstring& folder, CProgressSink* sink,
                                              const CArchiveExtractionRules& rules)
{
    std::vector<CArchiveTarget> targets = PlanArchiveExtraction(container, folder, rules);
    WriteArchiveEntries(container, targets, sink);
    return targets;
}

std::unique_ptr<CGameDatabase> ExtractAndOpenFirstDatabase(CArchiveFile& container, CDatabaseOpenContext& context)
{
    CArchiveExtractionRules rules;
    rules.sizeLimit = context.archiveSizeLimit;
    rules.mayOverwrite = context.confirmOverwrite;
    const std::wstring folder = GetFolderOfPath(container.GetPath());
    // Planning runs before the job starts, so questions about existing files are asked before any
    // progress is reported.
    const std::vector<CArchiveTarget> targets = PlanArchiveExtraction(container, folder, rules);
    // Captures the container and the targets by reference, so the runner must be done with it when
    // it returns.
    const auto work = [&](CProgressSink& sink) { WriteArchiveEntries(container, targets, &sink); };
    try {
        if (context.runWithProgress)
            context.runWithProgress(work);
        else
            CProgressJob().Run(work);
    } catch (const CArchiveExtractionCancelled&) {
        // The user stopped it, and nothing was left behind: it ends quietly.
        context.declined = true;
        return nullptr;
    }
    std::exception_ptr firstFailure;
    // Targets with write false are tried as well: a file the user chose to keep is opened in place
    // of the entry.
    for (const CArchiveTarget& target : targets) {
        const std::wstring extension = target.path.substr(FindFileExtension(target.path));
        if (!EqualsNoCase(extension, L"pgn") && !EqualsNoCase(extension, L"krh")) continue;
        try {
            if (auto database = OpenGameDatabase(target.path, context, false, false)) return database;
        } catch (const CException&) {
            // Kept as an exception_ptr so that it is rethrown with its own type. A later entry
            // that opens makes it irrelevant.
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
    return nullptr;
}

} // namespace talvorn
