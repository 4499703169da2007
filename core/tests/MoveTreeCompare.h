#pragma once
// Tree comparisons shared by the tests and fuzz targets of the stored game
// forms: the same moves and variations node by node, and optionally the
// same annotation kinds on every node (annotation values have checks of
// their own).

#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"

namespace talvorn {

inline bool SameAnnotationKinds(const CAnnotationList& a, const CAnnotationList& b)
{
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a.GetAt(i)->GetType() != b.GetAt(i)->GetType()) return false;
    return true;
}

inline bool SameMoveTree(const CMoveLine& a, const CMoveLine& b, bool compareAnnotationKinds = true)
{
    if (a.GetSize() != b.GetSize()) return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        const CMoveNode& x = a.GetAt(i);
        const CMoveNode& y = b.GetAt(i);
        if (!(x.GetMove() == y.GetMove()) || x.GetVariationCount() != y.GetVariationCount()) return false;
        if (compareAnnotationKinds && !SameAnnotationKinds(x.m_annotations, y.m_annotations)) return false;
        for (int v = 0; v < x.GetVariationCount(); ++v)
            if (!SameMoveTree(*x.GetVariation(v), *y.GetVariation(v), compareAnnotationKinds)) return false;
    }
    return true;
}

} // namespace talvorn
