// Lesson script events from arbitrary bytes: each event is a type (chosen by
// a byte) and a text, gathered and decoded as the media window does; every
// command that decodes is read and applied to a game that already holds a
// snapshot, so the play-move, set-game and annotation paths all run.

#include "views/media/BoardScriptCommand.h"
#include "views/media/BoardScriptText.h"

#include "core/chess/Game.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace talvorn;
using namespace talvorn::media;

namespace {

const char16_t* const kTypes[] = {u"TEXT", u"GA", u"GX", u"P0", u"P1", u"P2", u"F0", u"F1", u"F2", u"PA", u"FZ", u"X"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CGame game;
    CScriptGatherer gatherer;
    CScriptSnapshot snapshot;
    // A new game first: the commands after it reach the game.
    snapshot.Apply({1, 0, 0, 0, 0, 0, 0, 0}, &game);
    size_t at = 0;
    // Events: a type byte, a length byte, then that many text characters.
    while (at + 2 <= size) {
        const char16_t* type = kTypes[data[at] % std::size(kTypes)];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        at += 2;
        std::u16string text(data + at, data + at + length);
        at += length;
        if (auto bytes = gatherer.OnEvent(type, text)) snapshot.Apply(*bytes, &game);
    }
    // The raw bytes as a command record too: the reader's own paths.
    snapshot.Apply(std::vector<uint8_t>(data, data + size), &game);
    return 0;
}
