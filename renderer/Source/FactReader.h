#pragma once
// The FACT model reader: one object's FORM 'GRUP' of an object file into a
// group of the frame, its vertices in camera space and its facets shaped as
// the group asks (outlines, quad splits, hair, complex-polygon outlines,
// point streaks).  Errors carry the module tag 'RFAC'.
#include <cstdint>

#include "renderer/Source/Facets.h"
#include "renderer/services/fact_records/FactRecords.h"

struct GroupRec;
struct UFFileRec;

// A facet being made, with room for the largest facet stride: the geometry
// stage copies the group's facet size from it.
struct FacetTemplate {
  Facet facet;
  unsigned char tail[kMaxFacetSize - sizeof(Facet)];
};

// Reads the group whose FORM 'GRUP' lies at `offset` of the open model stream.
void ReadGRUP(UFFileRec* stream, std::int32_t fileIndex, std::int64_t offset);
// Reads one 'ELEM' chunk body of `size` bytes.
void ReadElements(UFFileRec* stream, GroupRec* group, std::int64_t size);
// Reads a complex polygon's indices (the element's length L after its length
// field, index width w) and adds its outline edges; `facet` carries the
// outline's group, colour and widths.
void ReadComplexPolygon(UFFileRec* stream, Facet* facet, std::int64_t length, std::int32_t width, bool closed);
// Adds a facet of 1 to 4 corners (the template's vertex slots) to the group,
// shaped by the group's options.  The facet is a template of kMaxFacetSize
// bytes (a FacetTemplate).
void BreakFacet(GroupRec* group, Facet* facet, std::int32_t corners, std::int32_t splitMode);
// For a point (or a line of two equal corners) of a vertex-blurred group:
// adds a coordinate at the blur position, makes the point a two-corner
// streak (corners in and out) and dims the colour by the streak's length.
void PointBlurFacet(GroupRec* group, Facet* facet, std::int32_t* corners, ARGB* colour);
