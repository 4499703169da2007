// Feeds arbitrary bytes to the ECO classification reader: the first byte
// picks the table kind ("krcod" keys the side to move, "cod" not) and whether
// the rest is read as a table (then classifying a few lines) or as a names
// file.

#include "databases/eco/EcoNames.h"
#include "databases/eco/EcoTracker.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const uint8_t control = data[0];
    if (control & 2) {
        RegisterEcoNames(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
        GetEcoName(128 * (1 + control % 200));
        return 0;
    }
    CECOClassifier classifier;
    if (!classifier.OpenData(std::vector<uint8_t>(data + 1, data + size), (control & 1) != 0)) return 0;
    CEcoRecord records[4];
    classifier.ReadRecords(classifier.GetRecordCount() - 2, 4, records);
    // 1. e4 d5 2. exd5 Qxd5 (square = file * 8 + rank).
    static const ChessMove kLine[] = {{33, 35}, {30, 28}, {35, 28}, {31, 28}};
    CEcoLineClassifier line(classifier);
    for (const ChessMove& move : kLine)
        if (!line.Play(move)) break;
    FormatEcoCode(line.GetCode());
    return 0;
}
