#pragma once
// The window-free side of the file list and the file dialog: the entries of
// one folder and their order, the texts of the date and size columns, the
// pattern list, and the checks and the path of a name typed in save mode.
// Paths use "/"; the root folder is the empty string.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CFileListEntry {
    std::wstring name;
    bool isFolder = false;
    int64_t writeTime = 0; // seconds since 1970
    uint64_t size = 0;
    std::wstring typeName;
};

// The list's columns.
enum FileListColumn { kNameColumn, kDateColumn, kSizeColumn, kTypeColumn, kFileListColumnCount };

// The folders of the folder (any name), then the files matching one of the
// patterns; dot-files are hidden. Unsorted. False when the folder can't be
// read. The root folder "" is "/".
bool ReadFileListEntries(const std::wstring& folder, const std::wstring& patternList,
                         std::vector<CFileListEntry>& entries);
// The patterns of a list split at ",", ";" or ":" and trimmed; "*.*" when empty.
std::vector<std::wstring> SplitPatternList(std::wstring_view patternList);

// Ascending: names, dates and sizes with folders first, type names without
// case and without separating folders; descending is the exact reverse. Equal
// entries keep their order.
void SortFileListEntries(std::vector<CFileListEntry>& entries, int column, bool ascending);
// The first entry whose name equals the name without case; -1 when none.
int FindFileListEntry(const std::vector<CFileListEntry>& entries, std::wstring_view name);

// The size column: nothing for folders; bytes as "1023b", then "k", "m" and
// "g" with up to two decimals cut after the separator, so that a value shows
// three digits ("1,50k", "117m").
std::wstring FormatSizeText(const CFileListEntry& entry, std::wstring_view decimalSeparator);
// The date column: the local date of the time in the short date picture
// ("dd.MM.yyyy", "M/d/yy"), a blank and hours and minutes joined by the time
// separator's first character.
std::wstring FormatDateText(int64_t time, std::wstring_view shortDatePicture, std::wstring_view timeSeparator);

// Checks of a name typed in save mode, as the message to show: 0 when the
// name is legal, 8009 when it is empty, 8008 when it holds \ / : * ? " < > |.
inline constexpr int kEmptyFileNameMessage = 8009;
inline constexpr int kIllegalFileNameMessage = 8008;
int CheckTypedFileName(std::wstring_view name);

// The path a save-mode dialog gives: the folder, "/" and the typed name
// whose extension becomes that of the chosen type's first pattern ("*.pgn"
// and "game.txt" give "game.pgn"); a pattern without a plain extension
// ("*.*", "*") keeps the typed name.
std::wstring MakeSavePath(std::wstring_view folder, std::wstring_view typedName, std::wstring_view patternList);

} // namespace talvorn
