#pragma once
// Extracting a container's entries into a folder, and opening the first
// extracted game database. Entry names come from the file, so every record is
// checked before anything is written: names must stay relative and inside
// the folder, offsets and sizes must lie inside the container, and the sizes
// must fit the size limit and the folder's free space. Each entry is decoded
// into a temporary file; the files are renamed into place only when every
// entry has been decoded, so a failure leaves nothing behind. An existing
// file is replaced only when the caller agrees.

#include "core/util/ExceptionEx.h"
#include "core/util/ProgressSink.h"
#include "databases/FileFormats.h"
#include "databases/archive/ArchiveFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

struct CArchiveExtractionRules {
    uint64_t sizeLimit = kDefaultArchiveSizeLimit;
    // Asked for every target that exists already; empty: keep them all.
    std::function<bool(const std::wstring& path)> mayOverwrite;
};

struct CArchiveTarget {
    CArchiveEntry entry;
    std::wstring path;   // in the file system's form
    std::wstring folder; // the folder extracted into
    bool write = true;   // false: an existing file that stays
};

// True when a stored entry name is a relative path of plain components:
// valid UTF-8, no control characters, no empty, "." or ".." component, no
// drive and no leading separator. "\" and "/" both separate components.
bool IsSafeArchiveEntryName(std::string_view name);

// Checks every record and decides the target of each entry, asking about
// existing files. Raises the damage error (for a protected container: wrong
// password) or CKRZException for sizes beyond the limit or the free space.
std::vector<CArchiveTarget> PlanArchiveExtraction(CArchiveFile& container, const std::wstring& folder,
                                                  const CArchiveExtractionRules& rules);
// What WriteArchiveEntries raises when the progress sink was cancelled.
class CArchiveExtractionCancelled : public CKRZException {
public:
    CArchiveExtractionCancelled() : CKRZException(L"The extraction was cancelled") { }
};

// Writes the planned entries: missing folders are made (a folder that can't
// be made raises the file exception), each entry is decoded into a temporary
// file, and once all are complete they are renamed into place. On failure
// or cancel the temporary files and the folders made are removed again.
void WriteArchiveEntries(CArchiveFile& container, const std::vector<CArchiveTarget>& targets, CProgressSink* sink);
// Plans and writes in one go.
std::vector<CArchiveTarget> ExtractAllEntries(CArchiveFile& container, const std::wstring& folder, CProgressSink* sink,
                                              const CArchiveExtractionRules& rules = {});

// Extracts into the container's folder through the context's job runner,
// then opens the first entry that is a PGN or native database (never
// creating one, never another container). Null when no entry opens; when
// entries failed to open the first failure passes on. An extraction the
// user cancelled is no failure: null, with the context marked declined.
std::unique_ptr<CGameDatabase> ExtractAndOpenFirstDatabase(CArchiveFile& container, CDatabaseOpenContext& context);

} // namespace talvorn
