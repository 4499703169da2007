/*
 * Maps the name before joining, so "ECO\eco.krcod" is appended as "ECO/eco.krcod".
 */
#include "core/util/ProgramFiles.h"

#include "core/util/PathHelpers.h"
#include "platform/ProgramFolder.h"

namespace talvorn {

std::wstring GetProgramFolderFile(std::wstring_view fileName)
{
    return GetProgramFolder() + L"/" + NativePath(fileName);
}

} // namespace talvorn
