#pragma once
// The footprint of a GI point: two unit axes of its tangent plane and eight
// radii, one every 45 degrees, with the aspect of the footprint it was
// built from.
struct COctagon {
  float U[3];
  float V[3];
  float radii[8];
  float aspect;
};
static_assert(sizeof(COctagon) == 60);
