// Feeds arbitrary bytes to the binary move tree reader and to the whole game
// form reader. Whatever the tree reader reads must write a form that reads
// back without damage to the same tree: the same start, moves, variations
// and annotation kinds. (Annotation values are compared by the annotation
// kinds' own fuzz checks.) A game read without damage must write a form that
// reads back to the same game, and that game must write itself unchanged.

#include "core/binary/MoveTreeForm.h"
#include "core/chess/Game.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "platform/MemFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool SameKinds(const CAnnotationList& a, const CAnnotationList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a.GetAt(i)->GetType() != b.GetAt(i)->GetType())
            return false;
    return true;
}

bool SameTree(const CMoveLine& a, const CMoveLine& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        const CMoveNode& x = a.GetAt(i);
        const CMoveNode& y = b.GetAt(i);
        if (!(x.GetMove() == y.GetMove()) || x.GetVariationCount() != y.GetVariationCount() ||
            !SameKinds(x.m_annotations, y.m_annotations))
            return false;
        for (int v = 0; v < x.GetVariationCount(); ++v)
            if (!SameTree(*x.GetVariation(v), *y.GetVariation(v)))
                return false;
    }
    return true;
}

std::vector<unsigned char> GameBytes(const CGame& game)
{
    CMemFile file;
    game.Write(file);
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
    if (!ReadMoveTree(written, setUpAgain, startAgain, rootAgain, mainAgain))
        std::abort();
    if (setUp != setUpAgain || !(start == startAgain) || start.GetMoveNumber() != startAgain.GetMoveNumber() ||
        !SameKinds(root, rootAgain) || !SameTree(main, mainAgain))
        std::abort();
}

void CheckGame(const uint8_t* data, size_t size)
{
    CMemFile input(data, size);
    CGame game;
    if (!game.Read(input))
        return;
    const std::vector<unsigned char> bytes = GameBytes(game);
    CMemFile written(bytes);
    CGame again;
    if (!again.Read(written))
        std::abort();
    if (again.IsSetUp() != game.IsSetUp() || !(again.GetStartPosition() == game.GetStartPosition()) ||
        again.GetStartMoveNumber() != game.GetStartMoveNumber() ||
        !SameKinds(again.GetRootNode().m_annotations, game.GetRootNode().m_annotations) ||
        !SameTree(again.GetMainLine(), game.GetMainLine()) ||
        again.GetCurrentNodeOrdinal() != game.GetCurrentNodeOrdinal() ||
        !(again.GetCurrentPosition() == game.GetCurrentPosition()))
        std::abort();

    // Writing normalises what the stored data may hold in several ways
    // (player names split at their comma and trimmed, flags as 0 or 1), so
    // the game read back is the fixed point: it writes itself unchanged.
    const std::vector<unsigned char> normalised = GameBytes(again);
    CMemFile rewritten(normalised);
    CGame third;
    if (!third.Read(rewritten) || !(third.Header() == again.Header()) || GameBytes(third) != normalised)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckTree(data, size);
    CheckGame(data, size);
    return 0;
}
