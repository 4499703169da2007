#pragma once
// The items of the file dialog's folder combo: the device's name standing
// for the root (path ""), then one item per folder level of the current
// path, outermost first, each showing the folder's own name.

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CPathComboItems {
    std::vector<std::wstring> m_texts;
    std::vector<std::wstring> m_paths; // "" for the root item
    // The item to select: the current folder (the last).
    int Selection() const { return static_cast<int>(m_texts.size()) - 1; }
};

CPathComboItems BuildPathComboItems(std::wstring_view path, const std::wstring& deviceName);
// The folder an item's path stands for: the root "/" for the device item.
std::wstring FolderOfPathItem(const std::wstring& path);

} // namespace talvorn
