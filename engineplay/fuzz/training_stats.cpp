// Feeds arbitrary bytes as a training statistics file to the reader, with
// one unbounded range and the last-month range, and checks the counts
// against what the bytes can hold.

#include "engineplay/TrainingStats.h"
#include "platform/MemFile.h"

#include <cstdint>
#include <cstdlib>

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(data, size);
    const CTrainingDateRange ranges[2] = {CTrainingDateRange{}, LastMonthRange(CDateRecord(2026, 3, 31))};
    CTrainingAggregate aggregates[2];
    ReadTrainingStats(file, aggregates, 2, ranges);
    const auto whole = static_cast<int64_t>(size / kTrainingStatRecordSize);
    for (const CTrainingAggregate& aggregate : aggregates)
        if (aggregate.records < 0 || aggregate.records > whole || aggregate.recordsWithPoints > aggregate.records)
            std::abort();
    if (aggregates[1].records > aggregates[0].records) std::abort();
    const int level = ComputeTrainingLevel(aggregates[0], aggregates[1]);
    if (level < 0 || level > 4) std::abort();
    return 0;
}
