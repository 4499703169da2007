/*
 * Keeps the registries in function-local statics and answers every open and every dialog filter
 * from them. An open turns the path into a lower-case extension, follows an alias, and hands the
 * path to the factory found; web addresses bypass the maps and go to a single online factory. The
 * filters walk fixed listings and look each extension up, so registration order has no effect on
 * them. RegisterFileFormats has to run before any of this gives a result, and nothing here locks
 * the maps.
 */
#include "databases/FileFormats.h"

#include "core/util/PathHelpers.h"
#include "core/util/StringTable.h"
#include "databases/archive/ArchiveFactories.h"
#include "databases/books/MoveTreeBook.h"
#include "databases/books/PagedPositionBook.h"
#include "databases/books/PolyglotBook.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/online/OnlineGameDatabase.h"
#include "databases/pgn/PgnGameDatabase.h"

#include <cwctype>
#include <vector>

namespace talvorn {

namespace {

// Description ids, given their texts in RegisterFileFormats. The two "all" texts need a %s, which
// BuildFilter replaces with the patterns.
enum FormatString : unsigned {
    kStringPgnFiles = 117,
    kStringNativeFiles = 430,
    kStringPlainArchiveFiles = 431,
    kStringProtectedArchiveFiles = 432,
    kStringPolyglotBook = 512,
    kStringTreeBook = 513,
    kStringAllBooks = 514,
    kStringAllDatabases = 515,
    kStringMasterBook = 518,
    kStringPagedBook = 519,
};

// The order of the file-dialog filters, whatever is registered.
const wchar_t* const kDatabaseListing[] = {L"krv", L"pgn", L"krh", L"krz"};
// A format registered under an extension that is not listed here can still be opened but gets no
// filter line; a listed one that is not registered is skipped.
const wchar_t* const kBookListing[] = {L"vtg", L"bin", L"obk", L"tbk"};

// Created on first use, so it does not depend on the order in which static objects are
// initialised. The pointer is null before registration and after ClearFileFormats.
std::unique_ptr<CDatabaseFormatFactory>& OnlineFactory()
{
    static std::unique_ptr<CDatabaseFormatFactory> factory;
    return factory;
}

// Serves any database class that has a default constructor and Open(path, create, readOnly). The
// context goes unused: these formats ask the caller nothing.
template <class Database>
class CFileDatabaseFactory : public CDatabaseFormatFactory {
public:
    std::unique_ptr<CGameDatabase> Open(const std::wstring& path, CDatabaseOpenContext&, bool create,
                                        bool readOnly) override
    {
        auto database = std::make_unique<Database>();
        // If this throws, the unique_ptr frees the half-opened database and the exception reaches
        // the caller.
        database->Open(path, create, readOnly);
        return database;
    }
    bool CanCreate() override { return true; }
};

// Registered for two extensions, tbk and obk; the book is given only the path and not which of
// them was matched.
class CMoveTreeBookFactory : public CBookFormatFactory {
public:
    std::unique_ptr<COpeningBook> Open(const std::wstring& path) override
    {
        auto book = std::make_unique<CMoveTreeBook>();
        book->Open(path);
        return book;
    }
};

class CPagedPositionBookFactory : public CBookFormatFactory {
public:
    std::unique_ptr<COpeningBook> Open(const std::wstring& path) override { return OpenPagedPositionBook(path); }
};

class CPolyglotBookFactory : public CBookFormatFactory {
public:
    std::unique_ptr<COpeningBook> Open(const std::wstring& path) override
    {
        auto book = std::make_unique<CPolyglotBook>();
        book->Open(path);
        return book;
    }
};

// Works on a copy, one character at a time, so the caller's path keeps its spelling and only the
// lookup key is lowered.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Registry keys have no dot, so the position has to be just past it; a position beyond the end
// would make substr throw.
std::wstring Extension(const std::wstring& path) { return path.substr(FindFileExtension(path)); }

std::wstring ReplaceFirst(std::wstring text, std::wstring_view value)
{
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, value);
    return text;
}

// With pgn and krh registered and the combined entry wanted, the result is "All Databases (*.pgn;
// *.krh)|*.pgn; *.krh|PGN Files (*.pgn)|*.pgn|KRH-Files (*.krh)|*.krh||". An allEntryId of 0
// leaves the combined entry out.
template <size_t N>
std::wstring BuildFilter(const CFileFormatMap& formats, const wchar_t* const (&listing)[N], unsigned allEntryId,
                         bool creatableOnly)
{
    // Pointers into the map's nodes, valid as long as no format is erased while the filter is
    // built.
    std::vector<const CFileFormatInfo*> listed;
    for (const wchar_t* extension : listing) {
        const auto entry = formats.find(extension);
        if (entry == formats.end()) continue;
        const CFileFormatInfo& info = entry->second;
        if (creatableOnly && (!info.m_databaseFactory || !info.m_databaseFactory->CanCreate())) continue;
        listed.push_back(&info);
    }
    std::wstring text;
    // The count looks at the whole registry, not at what creatableOnly kept.
    if (allEntryId != 0 && formats.size() > 1) {
        std::wstring patterns;
        for (const CFileFormatInfo* info : listed)
            patterns += (patterns.empty() ? L"*." : L"; *.") + info->m_extension;
        text = ReplaceFirst(LoadResourceString(allEntryId), patterns) + L"|" + patterns;
    }
    for (const CFileFormatInfo* info : listed) {
        // The bar goes before an entry, not after it, so that the closing pair is the only place
        // where two meet.
        if (!text.empty()) text += L'|';
        text += GetFormatDescription(*info) + L" (*." + info->m_extension + L")|*." + info->m_extension;
    }
    return text + L"||";
}

} // namespace

CFileFormatMap& DatabaseFormats()
{
    static CFileFormatMap formats;
    return formats;
}

CFileFormatMap& BookFormats()
{
    static CFileFormatMap formats;
    return formats;
}

std::map<std::wstring, std::wstring>& DatabaseAliases()
{
    static std::map<std::wstring, std::wstring> aliases;
    return aliases;
}

void RegisterDatabaseFormat(const std::wstring& extension, int descriptionId,
                            std::unique_ptr<CDatabaseFormatFactory> factory)
{
    CFileFormatInfo& info = DatabaseFormats()[extension];
    info.m_extension = extension;
    // GetFormatDescription prefers a stored text to the id, so one left from an earlier
    // registration would hide the new id.
    info.m_description.clear();
    info.m_descriptionId = descriptionId;
    info.m_databaseFactory = std::move(factory);
}

void RegisterBookFormat(const std::wstring& extension, int descriptionId, std::unique_ptr<CBookFormatFactory> factory)
{
    CFileFormatInfo& info = BookFormats()[extension];
    info.m_extension = extension;
    info.m_description.clear();
    info.m_descriptionId = descriptionId;
    info.m_bookFactory = std::move(factory);
}

void RegisterDatabaseAlias(const std::wstring& alias, const std::wstring& target) { DatabaseAliases()[alias] = target; }

void RegisterOnlineDatabaseFactory(std::unique_ptr<CDatabaseFormatFactory> factory)
{
    OnlineFactory() = std::move(factory);
}

// Running it again replaces the entries instead of doubling them, since each is stored under its
// key. Description texts are looked up only when a filter is built.
void RegisterFileFormats()
{
    RegisterStrings({
        {kStringPgnFiles, L"PGN Files"},
        {kStringNativeFiles, L"KRH-Files"},
        {kStringPlainArchiveFiles, L"KRV-Files"},
        {kStringProtectedArchiveFiles, L"KRZ-Files"},
        {kStringPolyglotBook, L"Polyglot Book"},
        {kStringTreeBook, L"Talvorn Book"},
        {kStringAllBooks, L"All Books (%s)"},
        {kStringAllDatabases, L"All Databases (%s)"},
        {kStringMasterBook, L"ChessMaster Book"},
        {kStringPagedBook, L"Corvane Book"},
    });
    RegisterDatabaseFormat(L"pgn", kStringPgnFiles, std::make_unique<CFileDatabaseFactory<CPGNGameDatabase>>());
    // Opening games.pgi therefore opens games.pgn.
    RegisterDatabaseAlias(L"pgi", L"pgn");
    RegisterDatabaseFormat(L"krh", kStringNativeFiles, std::make_unique<CFileDatabaseFactory<CNativeGameDatabase>>());
    RegisterArchiveFormats();
    RegisterBookFormat(L"tbk", kStringTreeBook, std::make_unique<CMoveTreeBookFactory>());
    RegisterBookFormat(L"obk", kStringMasterBook, std::make_unique<CMoveTreeBookFactory>());
    RegisterBookFormat(L"bin", kStringPolyglotBook, std::make_unique<CPolyglotBookFactory>());
    RegisterBookFormat(L"vtg", kStringPagedBook, std::make_unique<CPagedPositionBookFactory>());
    RegisterOnlineDatabaseStrings();
    RegisterOnlineDatabaseFactory(std::make_unique<COnlineDatabaseFactory>());
}

// Afterwards opens return null and the filters shrink to their closing bars, until the formats are
// registered again.
void ClearFileFormats()
{
    DatabaseFormats().clear();
    BookFormats().clear();
    DatabaseAliases().clear();
    OnlineFactory().reset();
}

bool IsOnlineDatabaseUrl(const std::wstring& path)
{
    if (!IsInternetUrl(path)) return false;
    const std::wstring scheme = Lower(path.substr(0, path.find(L"://")));
    return scheme == L"http" || scheme == L"https";
}

bool IsDatabaseFile(const std::wstring& path)
{
    if (IsOnlineDatabaseUrl(path)) return true;
    const std::wstring extension = Extension(path);
    return DatabaseFormats().count(extension) != 0 || DatabaseAliases().count(extension) != 0;
}

std::unique_ptr<CGameDatabase> OpenGameDatabase(const std::wstring& path, CDatabaseOpenContext& context, bool create,
                                                bool readOnly)
{
    // Tested before the extension is looked at, because an address may well end in something like
    // .pgn.
    if (IsOnlineDatabaseUrl(path)) {
        const auto& online = OnlineFactory();
        return online ? online->Open(path, context, create, readOnly) : nullptr;
    }
    context.declined = false;
    std::wstring extension = Lower(Extension(path));
    std::wstring target = path;
    const auto alias = DatabaseAliases().find(extension);
    // Followed once only: the target must itself be a registered format, as an alias of an alias
    // finds nothing.
    if (alias != DatabaseAliases().end()) {
        extension = alias->second;
        target = ChangeFileExtension(path, extension);
    }
    const auto entry = DatabaseFormats().find(extension);
    // A format may be registered with a null factory; it then counts as unknown here.
    if (entry == DatabaseFormats().end() || !entry->second.m_databaseFactory) return nullptr;
    return entry->second.m_databaseFactory->Open(target, context, create, readOnly);
}

std::unique_ptr<CGameDatabase> OpenGameDatabaseUnlessDeclined(const std::wstring& path, CDatabaseOpenContext& context,
                                                              bool create, bool readOnly)
{
    std::unique_ptr<CGameDatabase> database = OpenGameDatabase(path, context, create, readOnly);
    // A null without the flag is passed on, so callers still have to test for an unknown format.
    if (!database && context.declined) throw CDatabaseOpenDeclined();
    return database;
}

std::unique_ptr<COpeningBook> OpenOpeningBook(const std::wstring& path)
{
    const auto entry = BookFormats().find(Lower(Extension(path)));
    if (entry == BookFormats().end() || !entry->second.m_bookFactory) return nullptr;
    return entry->second.m_bookFactory->Open(path);
}

std::wstring GetDatabaseFileFilter(bool withAllEntry, bool creatableOnly)
{
    return BuildFilter(DatabaseFormats(), kDatabaseListing,
                       withAllEntry ? static_cast<unsigned>(kStringAllDatabases) : 0u, creatableOnly);
}

// creatableOnly must stay false: it asks the database factory, which book entries lack, and would
// drop every book.
std::wstring GetBookFileFilter() { return BuildFilter(BookFormats(), kBookListing, kStringAllBooks, false); }

// A stored text wins over the id; id 0 means no description and gives an empty string.
std::wstring GetFormatDescription(const CFileFormatInfo& info)
{
    if (!info.m_description.empty()) return info.m_description;
    return info.m_descriptionId == 0 ? std::wstring() : LoadResourceString(static_cast<unsigned>(info.m_descriptionId));
}

void ReleaseOpeningBook(std::unique_ptr<COpeningBook>& book) { book.reset(); }

} // namespace talvorn
