/*
 * Maps ECO codes to string numbers and moves opening names through the program's string table.
 * Loading a names file registers one string per valid line, and the name and pane functions later
 * read them back by the same index. The strings are therefore shared by the whole program and not
 * tied to one classifier.
 */
#include "databases/eco/EcoNames.h"

#include "core/util/PathHelpers.h"
#include "core/util/StringTable.h"
#include "databases/eco/EcoTextLines.h"
#include "platform/FileStatus.h"
#include "platform/MappedFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <string_view>

namespace talvorn {

namespace {

// Codes step by 128 from A00 = 128, so 128 gives 0 and 64000 (E99) gives 499. Larger values are
// capped at 499; values below 128 would give -1, so callers must exclude them.
int EcoIndex(int code) { return std::min(code / 128, kEcoCodeCount) - 1; }

} // namespace

std::wstring EcoNamesPath(const std::wstring& tablePath) { return ChangeFileExtension(tablePath, L"names"); }

int LoadEcoNames(const std::wstring& path)
{
    CMappedFile file;
    if (!file.Open(NativePath(path))) return 0;
    return RegisterEcoNames(std::string_view(reinterpret_cast<const char*>(file.Data()), file.Size()));
}

int RegisterEcoNames(std::string_view text)
{
    int taken = 0;
    ForEachEcoTextLine(text, [&](std::string_view line) {
        // The tab must follow exactly three characters, which also drops empty lines.
        if (line.find('\t') != 3) return;
        const std::wstring code = Utf8ToWide(line.substr(0, 3));
        const int value = ParseEcoCode(code);
        if (value == 0) return;
        RegisterString(kStringFirstEcoName + static_cast<unsigned>(EcoIndex(value)),
                       code + L" " + Utf8ToWide(line.substr(4)));
        ++taken;
    });
    return taken;
}

std::wstring GetEcoName(int code)
{
    if (code < 128) return {};
    const std::wstring& text = LoadResourceString(kStringFirstEcoName + static_cast<unsigned>(EcoIndex(code)));
    // The registered text is "A00 Name", so the name starts after the first space; later spaces
    // belong to it.
    const size_t space = text.find(L' ');
    return space == std::wstring::npos ? std::wstring() : text.substr(space + 1);
}

void RegisterEcoStrings()
{
    RegisterStrings({
        {kStringUnknownOpening, L"(Unknown Opening)"},
        {kStringStartPosition, L"(Startposition)"},
    });
}

std::wstring OpenInstalledEcoClassifier(CECOClassifier& classifier, const std::wstring& programFolder)
{
    RegisterEcoStrings();
    for (const wchar_t* name : {L"/ECO/eco.krcod", L"/ECO/eco.cod"}) {
        const std::wstring path = programFolder + name;
        FileStatus status;
        // The first file that exists decides. If it fails to open, its path is still returned and
        // the next one is not tried, so callers learn from IsUsable whether there is a table.
        if (!GetFileStatus(NativePath(path), status)) continue;
        if (classifier.Open(path)) LoadEcoNames(EcoNamesPath(path));
        return path;
    }
    return {};
}

std::optional<std::wstring> GetEcoPaneText(const CGame* game)
{
    if (!game) return std::nullopt;
    // Tested before the header text, so an untouched game shows the start position whatever its
    // ECO field says.
    if (game->IsAtLineStart() && !game->IsSetUp() && game->GetMainLine().IsEmpty())
        return LoadResourceString(kStringStartPosition);
    const std::wstring& text = game->Header().m_eco;
    const int code = ParseEcoCode(text);
    if (text.empty() || code == 0) return LoadResourceString(kStringUnknownOpening);
    const std::wstring& name = LoadResourceString(kStringFirstEcoName + static_cast<unsigned>(EcoIndex(code)));
    // Without the names file the code alone is shown.
    return name.empty() ? FormatEcoCode(code) : name;
}

} // namespace talvorn
