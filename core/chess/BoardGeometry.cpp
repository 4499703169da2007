#include "core/chess/BoardGeometry.h"

namespace board_geometry {

namespace {
constexpr Tables kTables = BuildTables();
}

const Tables& Geometry() { return kTables; }

}  // namespace board_geometry
