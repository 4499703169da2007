/*
 * Turns the text of a path field into a folder, a file name and a message code. The text is
 * trimmed, then worked on as a list of levels: those of the base folder go in first, the typed
 * ones are applied on top, and joining the list gives the path. ResolveNewFolder checks the typed
 * levels itself and then goes through ResolveTypedFilePath. The disk is asked through the caller's
 * isFolder alone.
 */
#include "widgets/TypedFilePath.h"

#include "widgets/FileListEntries.h"

#include <algorithm>
#include <vector>

namespace talvorn {

namespace {

std::wstring_view Trimmed(std::wstring_view text)
{
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring_view::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The folder levels of a "/" separated path with "." and ".." applied.
void AppendLevels(std::wstring_view path, std::vector<std::wstring>& levels)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'/', start);
        if (end == std::wstring_view::npos) end = path.size();
        const std::wstring_view level = path.substr(start, end - start);
        if (level == L"..") {
            // At the root there is nothing to leave, so a further ".." is ignored: "a/../../b"
            // from the root gives "/b".
            if (!levels.empty()) levels.pop_back();
        } else if (!level.empty() && level != L".") {
            levels.emplace_back(level);
        }
        start = end + 1;
    }
}

// A count of 0 gives "", the form the root has here.
std::wstring JoinLevels(const std::vector<std::wstring>& levels, size_t count)
{
    std::wstring path;
    for (size_t i = 0; i < count; ++i)
        path += L"/" + levels[i];
    return path;
}

} // namespace

CTypedFilePath ResolveTypedFilePath(std::wstring_view currentFolder, std::wstring_view typed, std::wstring_view home,
                                    const std::function<bool(const std::wstring&)>& isFolder)
{
    CTypedFilePath result;
    const std::wstring_view text = Trimmed(typed);
    if (text.empty()) {
        result.m_message = kEmptyFileNameMessage;
        return result;
    }
    std::vector<std::wstring> levels;
    std::wstring_view rest = text;
    // Dropping the "~" leaves "" or "/rep", which then applies on top of the home levels. A text
    // such as "~x" is a plain relative name.
    if (rest == L"~" || rest.substr(0, 2) == L"~/") {
        AppendLevels(home, levels);
        rest.remove_prefix(1);
    } else if (rest.front() != L'/') {
        AppendLevels(currentFolder, levels);
    }
    AppendLevels(rest, levels);
    const std::wstring whole = JoinLevels(levels, levels.size());
    // The last level is a file's name unless the text ends in a folder.
    const size_t lastSlash = rest.find_last_of(L'/');
    const std::wstring_view lastTyped = lastSlash == std::wstring_view::npos ? rest : rest.substr(lastSlash + 1);
    // The test for no levels comes first, as levels.back() below needs one. A lone "~" leaves an
    // empty last part and so names the home folder.
    const bool namesFolder =
        levels.empty() || lastTyped.empty() || lastTyped == L"." || lastTyped == L".." || isFolder(whole);
    if (namesFolder) {
        if (!levels.empty() && !isFolder(whole)) result.m_message = kIllegalFileNameMessage;
        result.m_folder = whole;
        return result;
    }
    result.m_folder = JoinLevels(levels, levels.size() - 1);
    result.m_name = levels.back();
    // The root is taken as existing without asking isFolder.
    if (!result.m_folder.empty() && !isFolder(result.m_folder))
        result.m_message = kIllegalFileNameMessage;
    else
        result.m_message = CheckTypedFileName(result.m_name);
    return result;
}

CTypedFilePath ResolveNewFolder(std::wstring_view currentFolder, std::wstring_view typed, std::wstring_view home)
{
    CTypedFilePath result;
    std::wstring text(Trimmed(typed));
    if (text.empty()) {
        result.m_message = kEmptyFileNameMessage;
        return result;
    }
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(L'/', start), text.size());
        const std::wstring_view level = std::wstring_view(text).substr(start, end - start);
        // "~" is let through as the first level alone, where it means the home folder; later ones
        // are checked as names.
        if (!level.empty() && level != L"." && level != L".." && !(start == 0 && level == L"~")) {
            if (const int message = CheckTypedFileName(level); message != 0) {
                result.m_message = message;
                return result;
            }
        }
        start = end + 1;
    }
    // Every level a folder: the text's whole path is the folder.
    return ResolveTypedFilePath(currentFolder, text + L"/", home, [](const std::wstring&) { return true; });
}

} // namespace talvorn
