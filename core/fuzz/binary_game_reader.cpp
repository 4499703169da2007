// Feeds arbitrary bytes to the binary move tree reader and to the whole game
// form reader. Whatever the tree reader reads must write a form that reads
// back without damage to the same tree: the same start, moves, variations
// and annotation kinds. (Annotation values are compared by the annotation
// kinds' own fuzz checks.) A game read without damage must write a form that
// reads back to the same game, and that game must write itself unchanged.

#include "core/binary/GameForm.h"
#include "core/binary/MoveTreeForm.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/Game.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/tests/MoveTreeCompare.h"
#include "platform/MemFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace talvorn {

namespace {

std::vector<unsigned char> GameBytes(const CGame& game)
{
    CMemFile file;
    WriteGameForm(file, game);
    return file.Bytes();
}

void CheckTree(const uint8_t* data, size_t size)
{
    CMemFile input(data, size);
    bool setUp = false;
    CPosition start;
    CAnnotationList root;
    CMoveLine main;
    ReadMoveTree(input, setUp, start, root, main);

    CMemFile written;
    WriteMoveTree(written, setUp, start, root, main);
    written.SeekToBegin();
    bool setUpAgain = false;
    CPosition startAgain;
    CAnnotationList rootAgain;
    CMoveLine mainAgain;
    if (!ReadMoveTree(written, setUpAgain, startAgain, rootAgain, mainAgain)) std::abort();
    if (setUp != setUpAgain || !(start == startAgain) || start.GetMoveNumber() != startAgain.GetMoveNumber() ||
        !SameAnnotationKinds(root, rootAgain) || !SameMoveTree(main, mainAgain))
        std::abort();
}

void CheckGame(const uint8_t* data, size_t size)
{
    CMemFile input(data, size);
    CGame game;
    if (!ReadGameForm(input, game)) return;
    const std::vector<unsigned char> bytes = GameBytes(game);
    CMemFile written(bytes);
    CGame again;
    if (!ReadGameForm(written, again)) std::abort();
    if (again.IsSetUp() != game.IsSetUp() || !(again.GetStartPosition() == game.GetStartPosition()) ||
        again.GetStartMoveNumber() != game.GetStartMoveNumber() ||
        !SameAnnotationKinds(again.GetRootNode().m_annotations, game.GetRootNode().m_annotations) ||
        !SameMoveTree(again.GetMainLine(), game.GetMainLine()) ||
        again.GetCurrentNodeOrdinal() != game.GetCurrentNodeOrdinal() ||
        !(again.GetCurrentPosition() == game.GetCurrentPosition()))
        std::abort();

    // Writing normalises what the stored data may hold in several ways
    // (player names split at their comma and trimmed, flags as 0 or 1), so
    // the game read back is the fixed point: it writes itself unchanged.
    const std::vector<unsigned char> normalised = GameBytes(again);
    CMemFile rewritten(normalised);
    CGame third;
    if (!ReadGameForm(rewritten, third) || !(third.Header() == again.Header()) || GameBytes(third) != normalised)
        std::abort();
}

} // namespace

} // namespace talvorn

using namespace talvorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckTree(data, size);
    CheckGame(data, size);
    return 0;
}
