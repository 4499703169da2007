/*
 * Reads a whole file into one string, sized from the file's length and then cut to the bytes read.
 */
#include "tools/tool-arguments/ToolInput.h"

#include "platform/File.h"
#include "platform/Utf8.h"

namespace talvorn {

std::string ReadInputFile(const std::string& path)
{
    CFile file;
    file.Open(Utf8ToWide(path), CFile::modeRead);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

} // namespace talvorn
