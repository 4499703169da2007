#pragma once
// The texts of the engine pane, its lines area and the information panel by
// string number. The program's resources carry them (and their
// translations); RegisterEngineViewStrings gives the English ones to a
// program or test that has none.

namespace talvorn {

enum EngineViewStringId : unsigned {
    IdsEngines = 134,
    IdsWhiteToMove = 230,
    IdsBlackToMove = 231,
    IdsLastMove = 232,
    IdsBlitz = 234,
    IdsBlitzIncrement = 235,
    IdsEasyLevel = 236,
    IdsSecondsPerMove = 237,
    IdsPeriod = 238,
    IdsPeriodIncrement = 239,
    IdsRestOfGame = 240,
    IdsRestOfGameIncrement = 241,
    IdsDepthWide = 286,
    IdsDepthNodes = 287,
    IdsDepthOnly = 288,
    IdsDepthShort = 323,
    IdsLineDepthTime = 368,
    IdsEngineOff = 375,
};

// Registers the English text of every number above that has none yet.
void RegisterEngineViewStrings();

} // namespace talvorn
