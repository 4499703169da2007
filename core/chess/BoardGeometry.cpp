/*
 * Has the compiler build the geometry tables and shares one read-only copy.
 */
#include "core/chess/BoardGeometry.h"

namespace talvorn {

namespace board_geometry {

namespace {
constexpr Tables kTables = BuildTables();
}

const Tables& Geometry() { return kTables; }

} // namespace board_geometry

} // namespace talvorn
