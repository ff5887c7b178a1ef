#pragma once
// The 256 jitter offsets in [0, 1) that the samplers share, made once.
const float* JitterTable();
