// Reads arbitrary bytes as an annotation list block; whatever was read must
// write out as a block that reads back whole with the same number of records.

#include "core/chess/AnnotationList.h"
#include "platform/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile input(data, size);
    CAnnotationList list;
    list.Read(input);

    CMemFile output;
    list.Write(output);
    output.SeekToBegin();
    CAnnotationList again;
    if (!again.Read(output) || again.GetCount() != list.GetCount() || output.GetPosition() != output.GetLength())
        std::abort();
    return 0;
}
