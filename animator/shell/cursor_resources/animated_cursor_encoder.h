#pragma once
// Source form of animated cursors ('acur'): the ticks between frames, then
// the colour cursors ('crsr') of the frames in order.
//
//   resource 'acur' 7000 {
//       interval 8
//       frames 7001 7002 7003 7004
//   }
//
// Bytes, big-endian: the 16-bit frame count, the 16-bit interval, then per
// frame a 32-bit word with the cursor's id in its upper half.
#include "base/files/resource_source.h"

void RegisterAnimatedCursorEncoder(Atlas::ResourceEncoderRegistry& registry);
