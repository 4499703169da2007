// Reads arbitrary bytes as the two stored lists of chess documents: the
// rendered-file cache entries and the viewer's history. What is read must
// write and read back the same.

#include "views/documents/ChessTextModel.h"
#include "views/documents/HtmlCache.h"

#include <cstdint>
#include <cstdlib>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SettingBlob blob(data, data + size);
    const std::vector<CHtmlCacheEntry> entries = ReadHtmlCacheEntries(blob);
    if (ReadHtmlCacheEntries(WriteHtmlCacheEntries(entries)) != entries) std::abort();
    const std::vector<CTextHistoryEntry> history = ReadTextHistory(blob);
    if (ReadTextHistory(WriteTextHistory(history)) != history) std::abort();
    return 0;
}
