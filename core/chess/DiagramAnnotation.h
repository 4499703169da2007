#pragma once
// Marker: show a diagram after this move. The record is the header alone.

#include "core/chess/Annotation.h"

namespace talvorn {

class CDiagramAnnotation : public CAnnotation {
public:
    CDiagramAnnotation() : CAnnotation(AnnotationDiagram) { }

    std::unique_ptr<CAnnotation> Clone() const override;
    int GetPayloadSize() const override { return 0; }
};

} // namespace talvorn
