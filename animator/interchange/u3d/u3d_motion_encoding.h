#pragma once
// The motion resource block: keys predicted from the previous decoded key,
// the first and last as floats, the others quantised with factors coarsened
// until every difference fits in 31 bits.  A track whose float differences
// fall outside the float range is refused (6) and nothing is written.
#include "animator/interchange/u3d/u3d_block.h"

namespace U3D {

Result WriteMotion(Block& block, const std::string& name, const Motion& motion, std::int32_t quality1);

}  // namespace U3D
