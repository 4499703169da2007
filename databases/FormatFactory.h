#pragma once
// What opens one database or book format: the factories the format registries
// (databases/FileFormats.h) hold, and what a factory may ask of its caller.

#include "core/util/ProgressSink.h"
#include "databases/GameDatabase.h"
#include "databases/books/OpeningBook.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace talvorn {

// The largest sum of entry sizes an archive container may extract.
constexpr uint64_t kDefaultArchiveSizeLimit = uint64_t{4} << 30;

// What a factory may ask of its caller while opening: tools and tests fill it
// now, the program's dialogs later. Empty members mean "not available".
struct CDatabaseOpenContext {
    // Asks for the password of an encrypted container; none when cancelled.
    std::function<std::optional<std::wstring>(const std::wstring& path)> askPassword;
    // Asks whether an existing file may be overwritten.
    std::function<bool(const std::wstring& path)> confirmOverwrite;
    // Runs long work with a progress display.
    std::function<void(const std::function<void(CProgressSink&)>& work)> runWithProgress;
    // Archive containers extract at most this many bytes (a setting).
    uint64_t archiveSizeLimit = kDefaultArchiveSizeLimit;
};

class CDatabaseFormatFactory {
public:
    virtual ~CDatabaseFormatFactory() = default;
    virtual std::unique_ptr<CGameDatabase> Open(const std::wstring& path, CDatabaseOpenContext& context, bool create,
                                                bool readOnly) = 0;
    virtual bool CanCreate() = 0;
};

class CBookFormatFactory {
public:
    virtual ~CBookFormatFactory() = default;
    virtual std::unique_ptr<COpeningBook> Open(const std::wstring& path) = 0;
};

} // namespace talvorn
