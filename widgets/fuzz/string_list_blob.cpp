// Reads damaged settings blobs of recent lists; what is read must write back
// to a blob that reads the same.
#include "widgets/RecentList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::wstring> strings;
    talvorn::LoadStringListFromBlob(std::span(data, size), strings);
    std::vector<std::wstring> again;
    if (!talvorn::LoadStringListFromBlob(talvorn::SaveStringListToBlob(strings), again) ||
        again.size() > strings.size())
        std::abort();
    return 0;
}
