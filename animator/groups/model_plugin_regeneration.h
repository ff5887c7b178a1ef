#pragma once
// Regenerating the geometry of a model plug-in group: the host sends 'SETM'
// while the instance's transforms are stale and 'GENM' while its geometry is
// stale, then brings the group's mesh, extent and dependants up to date.
// One regeneration runs at a time; change messages are held back while it
// runs.
#include <cstdint>

#include "animator/groups/group_count_callbacks.h"

struct Element;

// The plug-in library whose groups are reset and rebuilt whenever their
// transforms change, whether or not the geometry was marked stale.
inline constexpr char kRebuildOnMoveLibrary[] = "Quorrin2.plm";

// The result of the 'SETM' step (true also when none was due); false when
// nothing was attempted: no instance, regeneration disabled (state bit 28),
// a hidden group, another regeneration under way, or a group that
// regenerates only on request (bit 31) without one (bit 30).  The matrices
// may be null (the identity).
bool RegenerateModelPlugInGroupEx(Element* group, std::int32_t frame, double time, double secondTime,
                                  const double* const matrices[4], GroupCountCallback callback);
bool RegenerateModelPlugInGroup(Element* group, std::int32_t frame, double time, double secondTime,
                                GroupCountCallback callback);
// 'RSET' for the group's instance, outside a plug-in's own call.
void ResetModelPlugInGeometry(Element* group);
// After 'GENM': the mesh emptied (discard) or its derived lists rebuilt, the
// extent from the vertices through matrix 1, the dependants told.
void FinishModelPlugInGeneration(Element* group, bool discard);
// Whether a regeneration is under way.
bool ModelPlugInRegenerating();
