/*
 * Turns the current path into two parallel lists, display texts and paths, in which one index
 * names the same item.
 */
#include "widgets/PathComboItems.h"

#include "core/util/PathHelpers.h"

namespace talvorn {

CPathComboItems BuildPathComboItems(std::wstring_view path, const std::wstring& deviceName)
{
    CPathComboItems items;
    std::vector<std::wstring> folders;
    CollectParentFolders(path, folders, true);
    for (std::wstring& folder : folders) {
        const size_t cut = folder.find_last_of(L"\\/:");
        // "/a/b" shows as "b"; "/" leaves an empty name after the cut.
        std::wstring name = cut == std::wstring::npos ? folder : folder.substr(cut + 1);
        if (name.empty()) continue; // the root: the device item stands for it
        items.m_texts.push_back(std::move(name));
        items.m_paths.push_back(std::move(folder));
    }
    // Both lists get the device item at index 0, which keeps them aligned.
    items.m_texts.insert(items.m_texts.begin(), deviceName);
    items.m_paths.insert(items.m_paths.begin(), std::wstring());
    return items;
}

std::wstring FolderOfPathItem(const std::wstring& path) { return path.empty() ? L"/" : path; }

} // namespace talvorn
