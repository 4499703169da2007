// Reads every line of arbitrary bytes as a text file, and the same bytes as
// an INI file.
#include "core/util/IniFile.h"
#include "core/util/TextFile.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(data, size);
    CTextFile reader;
    reader.Open(file);
    std::wstring line;
    uint64_t position = file.GetPosition();
    while (reader.ReadLine(line)) {
        const uint64_t next = file.GetPosition();
        if (next <= position || next > size) __builtin_trap();
        position = next;
    }
    if (size >= 4) {
        std::wstring text;
        reader.ReadStringAt(data[0] % size, data[1] * 7u, text);
    }

    CMemFile again(data, size);
    CTextFile iniReader;
    iniReader.Open(again);
    CSettingsStore store;
    CIniFile::ReadInto(iniReader, store);
    return 0;
}
