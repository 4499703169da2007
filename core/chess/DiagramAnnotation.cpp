/*
 * Clones the diagram marker through its copy constructor.
 */
#include "core/chess/DiagramAnnotation.h"

namespace talvorn {

std::unique_ptr<CAnnotation> CDiagramAnnotation::Clone() const
{
    return std::unique_ptr<CAnnotation>(new CDiagramAnnotation(*this));
}

} // namespace talvorn
