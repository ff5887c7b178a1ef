#pragma once
// The FACT model reader: one object's FORM 'GRUP' of an object file into a
// group of the frame, its vertices in camera space and its facets shaped as
// the group asks (outlines, quad splits, hair, complex-polygon outlines,
// point streaks).  Errors carry the module tag 'RFAC'.
#include <cstdint>

#include "renderer/Source/Facets.h"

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
// field, index width w) and adds its outline edges.
void ReadComplexPolygon(UFFileRec* stream, FacetTemplate* facet, std::int64_t length, std::int32_t width,
                        bool closed);
// Adds a facet of 1 to 4 corners to the group as its options ask.
void BreakFacet(GroupRec* group, FacetTemplate* facet, std::uint32_t corners, std::uint32_t splitMode);
// Turns a motion-blurred point into a streak to its blurred position.
void PointBlurFacet(GroupRec* group, FacetTemplate* facet, std::uint32_t* corners);
