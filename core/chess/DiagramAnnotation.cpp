#include "core/chess/DiagramAnnotation.h"

std::unique_ptr<CAnnotation> CDiagramAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CDiagramAnnotation(*this));
}
