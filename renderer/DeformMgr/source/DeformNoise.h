#pragma once
// The Run Wave's noise: the base library's quadratic lattice noise over a
// table of its own, filled once from seed 1, so that the program and the
// renderer lift every point alike.

// In [0, 1]; the same value for the same arguments from the first call on.
float RunWaveNoise(float x, float y, float z);
