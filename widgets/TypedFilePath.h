#pragma once
// The path typed into a file dialog's name or folder field, resolved as any
// file dialog does: absolute ("/home/me/rep.krh"), relative to the folder
// shown ("../rep", "games/rep") or from the home folder ("~", "~/rep").

#include <functional>
#include <string>
#include <string_view>

namespace talvorn {

struct CTypedFilePath {
    // The folder the text leads to, "/" separated, "" for the root.
    std::wstring m_folder;
    // The file's name in that folder; empty when the text names a folder.
    std::wstring m_name;
    // 0, or the message refusing the text: kEmptyFileNameMessage for an empty
    // text, kIllegalFileNameMessage for a folder that does not exist or a
    // name holding \ : * ? " < > |.
    int m_message = 0;
};

// `currentFolder` and `home` are absolute ("" is the root); `isFolder` tells
// whether a folder exists. Blanks around the text are dropped; "." and ".."
// are resolved by the text alone ("/.." is the root). A text ending in "/",
// or whose whole path is an existing folder, names that folder.
CTypedFilePath ResolveTypedFilePath(std::wstring_view currentFolder, std::wstring_view typed, std::wstring_view home,
                                    const std::function<bool(const std::wstring&)>& isFolder);

// The folder a name typed for a new folder names: relative to the folder
// shown, from the home folder or absolute, as above; its levels may be
// missing ("Chess/my-games" makes both). The message is kEmptyFileNameMessage
// for an empty text and kIllegalFileNameMessage for a level holding
// \ : * ? " < > |.
CTypedFilePath ResolveNewFolder(std::wstring_view currentFolder, std::wstring_view typed, std::wstring_view home);

} // namespace talvorn
