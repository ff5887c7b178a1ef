#pragma once
// The scene as the vehicle plug-in asks the host about it: objects'
// transforms and pivots, and moving a pivot.  A refusal here is not the
// call's failure: it is cleared from the call's error.
#include "plugins/abi/plugin_records.h"

// The object's 4x4 transform ('TOBJ'); the identity when the host refuses.
void ObjectTransform(PlugInObjectId object, double* matrix);
// The object's link record ('GLNK'), or null.
const PlugInLinkRecord* ObjectLink(PlugInObjectId object);
// The object's pivot in the scene: its transform's translation row after
// the link point's translation.
void ObjectPivotPosition(PlugInObjectId object, double out[3]);
// Moves the object's pivot to p mapped by m ('SLNK'); true when the host
// took it.  Nothing is sent for a pivot already within 1e-5 of it, nor for
// a point that is not finite.
bool SetObjectPivot(PlugInObjectId object, const float p[3], const double* m);
