#pragma once
// The database formats of archive containers: "krv" (plain) and "krz"
// (protected by a password). Opening one extracts its entries into its folder
// and returns the first game database among them; the container itself is
// closed again before the factory returns.

#include "core/util/SettingsStore.h"
#include "databases/FileFormats.h"

#include <cstdint>

namespace talvorn {

class CArchiveFactory : public CDatabaseFormatFactory {
public:
    // The container is only read: create and readOnly concern the database
    // inside, which opens without being created.
    std::unique_ptr<CGameDatabase> Open(const std::wstring& path, CDatabaseOpenContext& context, bool create,
                                        bool readOnly) override;
    bool CanCreate() override { return false; }
};

class CProtectedArchiveFactory : public CDatabaseFormatFactory {
public:
    // Asks the context for the password; cancelled (or nobody to ask): no
    // database and no error. A wrong password raises CKRZException (3122).
    std::unique_ptr<CGameDatabase> Open(const std::wstring& path, CDatabaseOpenContext& context, bool create,
                                        bool readOnly) override;
    bool CanCreate() override { return false; }
};

// Registers both formats and the container's message texts.
void RegisterArchiveFormats();

// The setting that limits what a container may extract, in MiB (default
// 4096); the program copies it into its open context.
constexpr const wchar_t* kArchiveSizeLimitSetting = L"Archive:SizeLimitMB";
uint64_t GetArchiveSizeLimit(const CSettingsStore& settings);

} // namespace talvorn
