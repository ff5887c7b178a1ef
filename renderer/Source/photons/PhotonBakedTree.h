#pragma once
// The facet words of a database bake: per facet its corners (baked point
// numbers) and, for triangles and each half of a quadrilateral, a two-way
// subdivision tree that shading walks down to the small triangle holding a
// hit.  A split node is a code word and its middle point (short form: split
// edge in bits 0-1, B + 2 in bits 2-16, C in bits 17-31) or, when B or C does
// not fit, the code 3 | edge << 2 followed by B + 4, C and the middle point;
// then the first child's B words and the second child's C words.  An
// unsplit triangle is one word 0 at the top and no words below it.
#include <cstdint>

// Words a tree starting at w occupies below its top: 0 for a leaf.
std::int64_t BakedTreeWords(const std::int32_t* w, std::int64_t available);

// Checks the words of facets of the given corner counts (1 to 4): every
// corner and middle point below `points`, every split edge 0 to 2, every
// node's header plus B plus C its own word count, and the words used up
// exactly.  Fills each facet's first word index into `starts` (one per
// facet) and returns true when all hold.
bool CheckBakedFacetWords(const std::uint8_t* cornerCounts, std::uint32_t facets, const std::int32_t* words,
                          std::int64_t count, std::uint32_t points, std::int64_t* starts);

// The small triangle of a checked tree that holds the point of weights w
// (of corners c): walks down from the tree's top, leaving the leaf's corners
// in c and the point's weights in it in w.
void DescendBakedTree(const std::int32_t* tree, std::int32_t c[3], float w[3]);
