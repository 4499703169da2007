#pragma once
// The database formats of archive containers: "krv" (plain) and "krz"
// (protected by a password). Opening one extracts its entries into its folder
// and returns the first game database among them; the container itself is
// closed again before the factory returns.

#include "databases/FileFormats.h"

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

} // namespace talvorn
