#pragma once
// The object file's surface optics ('GMAT') of a surface owner: the flat
// material record field for field, colours as red, green, blue, alpha.
#include "animator/files/surface_optics.h"
#include "animator/materials/material_record.h"

SurfaceOptics SurfaceOpticsFromRecord(const MaterialRecord& record);
MaterialRecord SurfaceRecordFromOptics(const SurfaceOptics& optics);
// The owner's surface at a time; optics stored into the owner plainly
// (write type 3).
void SurfaceOpticsMake(const Element* owner, double time, SurfaceOptics* out);
void SurfaceOpticsApply(Element* owner, const SurfaceOptics& optics);
