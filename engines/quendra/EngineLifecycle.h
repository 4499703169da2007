// The engine's life behind the exported functions: initialisation with the
// speed calibration, the mapping of the host's search parameters, stop and
// ponder hit from other threads, options, and shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "engines/common/EngineInterface.h"
#include "engines/quendra/Variant.h"

namespace quendra {

inline constexpr const char* kEngineName = kRules.engineName;
inline constexpr const char* kEngineAuthor = "The Talvorn developers";

void SetHostCallbacks(EngineCallbacks* callbacks);
// 1 when ready; a second call answers as the first.
int EngineIsReady();
int InitEngine();
void CalibrateSpeed();
int GoSearch(const EngineGoParams* params);
void RequestStop();
void RequestPonderHit();
void QuitEngineNow();
void NewGameRequest();
void SetStartPosition(const char* moves);
void SetPosition(const char* text, const char* moves);

// The option description line of `index` (0..8) as UTF-16; false past the last.
bool DescribeEngineOption(int index, std::u16string* line);
// 0 when a text cannot be converted within 80 bytes or when switching
// "Position Learning" off or "Save Learning" could not write the learning file
// (what was learned stays to be written by the next save), else 1.
int SetEngineOption(const char16_t* name, const char16_t* value);

// Defaults of the flag words, limits and parameters (not the memory).
void InitEngineDefaults();
// The speed calibration's node rate: 10 times the nodes per second of a
// search of `elapsedMs`, saturated to 32 bits.
uint32_t ReferenceRateOf(uint64_t nodes, uint32_t elapsedMs);
// Switching off saves what was learned; false when it could not be written.
bool ApplyPositionLearning(bool on);
// Writes what was learned while learning stays on; false when it could not be
// written.
bool SaveWhatWasLearned();

} // namespace quendra
