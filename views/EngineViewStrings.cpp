/*
 * Supplies English fallback texts for the engine views, filling only the numbers that have no
 * text.
 */
#include "views/EngineViewStrings.h"

#include "core/util/StringTable.h"

#include <mutex>

namespace talvorn {

void RegisterEngineViewStrings()
{
    static std::once_flag once;
    // Several callers may ask for the texts; the first does the work, and a concurrent caller
    // waits until it is done.
    std::call_once(once, [] {
        // Two placeholder styles are mixed: "%d" and "%s" are printf conversions, whose order and
        // types must match the arguments, while "%1" to "%3" are positional.
        const std::pair<unsigned, const wchar_t*> texts[] = {
            {IdsEngines, L"Engines"},
            {IdsWhiteToMove, L"White To Move"},
            {IdsBlackToMove, L"Black To Move"},
            {IdsLastMove, L"Last Move: "},
            {IdsBlitz, L"Blitz %d'"},
            {IdsBlitzIncrement, L"Blitz %d'+%d\""},
            {IdsEasyLevel, L"Easy Level %d"},
            {IdsSecondsPerMove, L"%d\"/Move"},
            {IdsPeriod, L"%d/%d'"},
            {IdsPeriodIncrement, L"%d/%d'+%d\""},
            {IdsRestOfGame, L"all/%d'"},
            {IdsRestOfGameIncrement, L"all/%d'+%d\""},
            {IdsDepthWide, L"Depth=%1%2 %3kNs"},
            {IdsDepthNodes, L"Depth=%1 %3kNs"},
            {IdsDepthOnly, L"Depth=%1"},
            {IdsDepthShort, L"D=%1"},
            {IdsLineDepthTime, L"Depth %d  %s"},
            {IdsEngineOff, L"Engine switched off"},
        };
        // A text already present, such as a translation, is kept.
        for (const auto& [id, text] : texts)
            if (LoadResourceString(id).empty()) RegisterString(id, text);
    });
}

} // namespace talvorn
