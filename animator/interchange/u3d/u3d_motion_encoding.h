#pragma once
// The motion resource block: keys predicted from the previous decoded key,
// the first and last as floats, the others quantised with factors coarsened
// until every difference fits in 31 bits.
#include "animator/interchange/u3d/u3d_block.h"

namespace U3D {

void WriteMotion(Block& block, const std::string& name, const Motion& motion, std::int32_t quality1);

}  // namespace U3D
