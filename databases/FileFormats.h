#pragma once
// The format registries: lower-case file extensions mapped to the formats
// that open game databases and opening books, plus a map of alias extensions
// (an index file's extension opens the text beside it). Filled once at
// start-up by RegisterFileFormats, read by the open functions and by the
// file-dialog filter builders, emptied at exit.

#include "databases/FormatFactory.h"

#include <map>
#include <memory>
#include <string>

namespace talvorn {

struct CFileFormatInfo {
    std::wstring m_extension;
    std::wstring m_description;
    int m_descriptionId = 0;
    std::unique_ptr<CDatabaseFormatFactory> m_databaseFactory;
    std::unique_ptr<CBookFormatFactory> m_bookFactory;
};

// Exact, case-sensitive lookup by extension.
using CFileFormatMap = std::map<std::wstring, CFileFormatInfo>;

CFileFormatMap& DatabaseFormats();
CFileFormatMap& BookFormats();
std::map<std::wstring, std::wstring>& DatabaseAliases();

// Adds or replaces a format (the old factory is deleted).
void RegisterDatabaseFormat(const std::wstring& extension, int descriptionId,
                            std::unique_ptr<CDatabaseFormatFactory> factory);
void RegisterBookFormat(const std::wstring& extension, int descriptionId, std::unique_ptr<CBookFormatFactory> factory);
void RegisterDatabaseAlias(const std::wstring& alias, const std::wstring& target);
// The factory of web addresses (the online database), when one exists.
void RegisterOnlineDatabaseFactory(std::unique_ptr<CDatabaseFormatFactory> factory);

// Registers every format that exists, and the description strings.
void RegisterFileFormats();
// Empties the registries, deleting every factory.
void ClearFileFormats();

// A web address names the online database; otherwise the lower-cased
// extension (an alias replaced by its target, and the path with it) picks the
// format. Null for an unknown format. Exceptions of the format pass on.
std::unique_ptr<CGameDatabase> OpenGameDatabase(const std::wstring& path, CDatabaseOpenContext& context, bool create,
                                                bool readOnly);
// The same for the program's commands: throws CDatabaseOpenDeclined when the
// user cancelled a question the open asked (a password).
std::unique_ptr<CGameDatabase> OpenGameDatabaseUnlessDeclined(const std::wstring& path, CDatabaseOpenContext& context,
                                                              bool create, bool readOnly);
// True for an HTTP or HTTPS address.
bool IsOnlineDatabaseUrl(const std::wstring& path);
// True for an online address, or an extension, as written, that a database
// format or alias is registered under.
bool IsDatabaseFile(const std::wstring& path);
std::wstring GetDatabaseFileFilter(bool withAllEntry, bool creatableOnly);
std::unique_ptr<COpeningBook> OpenOpeningBook(const std::wstring& path);
std::wstring GetBookFileFilter();
std::wstring GetFormatDescription(const CFileFormatInfo& info);
void ReleaseOpeningBook(std::unique_ptr<COpeningBook>& book);

} // namespace talvorn
