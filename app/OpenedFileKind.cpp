/*
 * Sorts a path by its text: the lesson and address tests get it whole, the later tests only its
 * lower-cased extension.
 */
#include "app/OpenedFileKind.h"

#include "app/FrameCommands.h"
#include "core/util/PathHelpers.h"
#include "databases/FileFormats.h"

#include <cwctype>

namespace talvorn {

OpenedFileKind GetOpenedFileKind(const std::wstring& path)
{
    if (IsLessonFileName(path)) return OpenedFileKind::Lesson;
    if (IsOnlineDatabaseUrl(path)) return OpenedFileKind::Database;
    std::wstring extension = path.substr(FindFileExtension(path));
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (extension == L"krhtm") return OpenedFileKind::Document;
    // The extension carries no dot here, as the comparison above shows, so "file." in front turns
    // it into a complete file name.
    if (IsDatabaseFile(L"file." + extension)) return OpenedFileKind::Database;
    return OpenedFileKind::None;
}

std::wstring CannotOpenFileMessage(const std::wstring& path)
{
    return path + L": the program cannot open files of this kind";
}

} // namespace talvorn
