// Feeds arbitrary bytes to the sound events' WAVE reader.

#include "app/WaveFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto clip = talvorn::ParseWaveFile(data, size)) {
        // Whole 16-bit frames of the channels read.
        if (clip->m_samples.size() % (2u * clip->m_format.channels) != 0) __builtin_trap();
    }
    return 0;
}
