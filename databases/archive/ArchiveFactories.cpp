/*
 * Connects the two container formats to the database registry and turns a container into the first
 * game database extracted from it. Each factory keeps its container as a local object, which lasts
 * through the extraction and is gone when the caller gets the result. The protected container
 * needs its password before Open, since its Load already reads the header through the cipher.
 */
#include "databases/archive/ArchiveFactories.h"

#include "core/util/StringTable.h"
#include "databases/archive/ArchiveDamage.h"
#include "databases/archive/ArchiveExtraction.h"

namespace talvorn {

namespace {

enum ArchiveString : unsigned {
    kStringPlainArchiveFiles = 431,
    kStringProtectedArchiveFiles = 432,
};

} // namespace

std::unique_ptr<CGameDatabase> CArchiveFactory::Open(const std::wstring& path, CDatabaseOpenContext& context, bool,
                                                     bool)
{
    CArchiveFile container;
    container.Open(path, false, true);
    return ExtractAndOpenFirstDatabase(container, context);
}

std::unique_ptr<CGameDatabase> CProtectedArchiveFactory::Open(const std::wstring& path, CDatabaseOpenContext& context,
                                                              bool, bool)
{
    if (!context.askPassword) return nullptr;
    const std::optional<std::wstring> password = context.askPassword(path);
    if (!password) return nullptr;
    CProtectedArchiveFile container;
    container.SetPassword(*password);
    container.Open(path, false, true);
    return ExtractAndOpenFirstDatabase(container, context);
}

void RegisterArchiveFormats()
{
    RegisterString(kStringWrongPassword, L"Wrong Password");
    RegisterDatabaseFormat(L"krv", kStringPlainArchiveFiles, std::make_unique<CArchiveFactory>());
    RegisterDatabaseFormat(L"krz", kStringProtectedArchiveFiles, std::make_unique<CProtectedArchiveFactory>());
}

uint64_t GetArchiveSizeLimit(const CSettingsStore& settings)
{
    const int32_t megabytes =
        settings.GetInt(kArchiveSizeLimitSetting, static_cast<int32_t>(kDefaultArchiveSizeLimit >> 20));
    // Widened before the shift, as 4096 MiB is 4,294,967,296 bytes and exceeds 32 bits. Zero or a
    // negative setting gives the default.
    return megabytes > 0 ? static_cast<uint64_t>(megabytes) << 20 : kDefaultArchiveSizeLimit;
}

} // namespace talvorn
