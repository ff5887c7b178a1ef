#pragma once
// The settings dialog (15000 of "Gandry.rsc"): the record's fields in its
// controls, the face-count estimates and the rules a record must pass
// before the dialog takes it.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/shapes/source/shape_params.h"

// 'INTF': runs the dialog on the instance of the record.
std::int32_t ShapeInterface(void* record);

// The record into the controls, and the controls back into it; true when a
// field read differs from what the record held.
void ShapeWriteDialog(TW_Dialog dialog, const ShapeParams& p);
bool ShapeReadDialog(TW_Dialog dialog, ShapeParams* p);

// The face count the controls would give, with the display divisions or
// the render ones; a polyhedron's comes from its 'plyc' resource.
std::int32_t ShapeEstimateFaces(TW_Dialog dialog, TW_ResourceFileRef resources, bool render);

// Every rule the record breaks shows its message as an alert; the notices
// on sticks and balls a kind cannot make never fail.  True when none broke.
bool ShapeValidate(const ShapeParams& p, TW_ResourceFileRef resources);
