#pragma once
// Files of the program folder named as stored data names them
// ("ECO\eco.krcod"); the folder itself comes from platform/ProgramFolder.h.

#include <string>
#include <string_view>

namespace talvorn {

// The program folder, a separator and the file name (backslashes mapped).
std::wstring GetProgramFolderFile(std::wstring_view fileName);

} // namespace talvorn
