#pragma once
// What the quad phases share: the calling thread's GI state and the reuse
// of its scratch blocks between quads.
#include <cstdint>

class CBufferGI;
struct CThreadGI;
struct CTPoint;

// The OpenMP thread's state; false when the team is larger than the states.
bool QuadThreadGI(CBufferGI* buffer, CThreadGI** thread, std::int32_t* index);
// False after a report.
bool RecycleScratchGI(CThreadGI* thread);
// The deterministic offset below 0.1 cell that keeps points of the cell
// grid from lying exactly on one circle.
void JitterGI(CTPoint* p);
