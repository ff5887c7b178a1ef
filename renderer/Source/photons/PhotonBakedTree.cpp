/*
 * Decodes, checks and walks the packed subdivision trees stored among a bake's facet words.
 * ReadNode turns both node encodings into one Node, so the checker, the size query and the walk
 * share a single decoding. CheckBakedFacetWords has to accept the words before DescendBakedTree
 * runs, because the walk tests neither bounds nor edge numbers. Positions and sizes are counted in
 * 32-bit words, not bytes.
 */
#include "renderer/Source/photons/PhotonBakedTree.h"

#include <vector>

namespace {

struct Node {
  std::int32_t edge;
  std::int64_t header, first, second;  // words of the header and of the two children
  std::int32_t middle;
};

// The node at w, or false when its header does not fit in `available` words.
bool ReadNode(const std::int32_t* w, std::int64_t available, Node* n) {
  if (available < 2) return false;
  const std::uint32_t code = static_cast<std::uint32_t>(w[0]);
  // With edge 1, B = 4 and C = 2 the short code is 1 | 6 << 2 | 2 << 17 = 262169; it decodes to
  // first 4 and second 2, a node of 2 + 4 + 2 = 8 words.
  if ((code & 3) != 3) {
    n->edge = static_cast<std::int32_t>(code & 3);
    n->header = 2;
    n->first = std::int64_t((code >> 2) & 0x7FFF) - 2;
    n->second = code >> 17;
    n->middle = w[1];
    return true;
  }
  if (available < 4) return false;
  n->edge = static_cast<std::int32_t>((code >> 2) & 3);
  n->header = 4;
  n->first = std::int64_t(w[1]) - 4;
  n->second = w[2];
  n->middle = w[3];
  return true;
}

// Checks the tree of `size` words at `at` (a top-level tree when size is
// not known: -1), without recursion: a damaged file may nest deeply.
bool CheckTree(const std::int32_t* words, std::int64_t end, std::int64_t at, std::uint32_t points, std::int64_t* used) {
  if (at >= end) return false;
  if (words[at] == 0) {
    *used = 1;
    return true;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> pending;  // position, expected words
  Node top;
  if (!ReadNode(words + at, end - at, &top)) return false;
  *used = top.header + top.first + top.second;
  pending.emplace_back(at, *used);
  while (!pending.empty()) {
    const auto [p, expected] = pending.back();
    pending.pop_back();
    Node n;
    if (expected < 2 || p + expected > end || !ReadNode(words + p, expected, &n)) return false;
    // A zero word in a child's place decodes to B = -2 and is refused here, so 0 can mean a leaf
    // only at a tree's top. The sum must equal what the parent promised, which keeps a child
    // inside its parent and strictly smaller, so the loop ends.
    if (n.edge > 2 || n.first < 0 || n.second < 0 || n.header + n.first + n.second != expected) return false;
    if (n.middle < 0 || std::uint32_t(n.middle) >= points) return false;
    if (n.first > 0) pending.emplace_back(p + n.header, n.first);
    if (n.second > 0) pending.emplace_back(p + n.header + n.first, n.second);
  }
  return true;
}

bool CheckCorners(const std::int32_t* words, std::int64_t end, std::int64_t at, std::int64_t n,
                  std::uint32_t points) {
  if (at + n > end) return false;
  for (std::int64_t k = 0; k < n; ++k)
    if (words[at + k] < 0 || std::uint32_t(words[at + k]) >= points) return false;
  return true;
}

}  // namespace

std::int64_t BakedTreeWords(const std::int32_t* w, std::int64_t available) {
  Node n;
  if (available < 1 || w[0] == 0 || !ReadNode(w, available, &n)) return 0;
  return n.header + n.first + n.second;
}

bool CheckBakedFacetWords(const std::uint8_t* corners, std::uint32_t facets, const std::int32_t* words,
                          std::int64_t count, std::uint32_t points, std::int64_t* starts) {
  std::int64_t p = 0;
  for (std::uint32_t i = 0; i < facets; ++i) {
    // Facets of 3, 4 and 2 corners, all unsplit, start at 0, 4 and 12 and must use exactly 14
    // words.
    starts[i] = p;
    const std::int64_t n = corners[i];
    if (n < 1 || n > 4) return false;
    if (n <= 2) {
      if (!CheckCorners(words, count, p, n, points)) return false;
      p += n;
      continue;
    }
    for (int half = 0; half < (n == 4 ? 2 : 1); ++half) {
      std::int64_t used = 0;
      if (!CheckCorners(words, count, p, 3, points) || !CheckTree(words, count, p + 3, points, &used)) return false;
      p += 3 + used;
    }
  }
  return p == count;
}

void DescendBakedTree(const std::int32_t* tree, std::int32_t c[3], float w[3]) {
  const std::int32_t* p = tree;
  while (p[0] != 0) {
    Node n;
    ReadNode(p, 4, &n);
    const std::int32_t M = n.middle;
    bool first = false;
    switch (n.edge) {
      case 0:
        // Since P1 = 2M - P0, w0 P0 + w1 P1 equals (w0 - w1) P0 + 2 w1 M: weights (0.5, 0.2, 0.3)
        // become (0.3, 0.4, 0.3) and their sum is kept. The subtraction has to come before the
        // doubling.
        first = w[1] < w[0];
        if (first) {
          c[1] = M, w[0] -= w[1], w[1] *= 2;
        } else {
          c[0] = M, w[1] -= w[0], w[0] *= 2;
        }
        break;
      case 1:
        first = w[1] > w[2];
        if (first) {
          c[2] = M, w[1] -= w[2], w[2] *= 2;
        } else {
          c[1] = M, w[2] -= w[1], w[1] *= 2;
        }
        break;
      default:
        first = !(w[2] > w[0]);
        if (first) {
          c[2] = M, w[0] -= w[2], w[2] *= 2;
        } else {
          c[0] = M, w[2] -= w[0], w[0] *= 2;
        }
        break;
    }
    const std::int64_t size = first ? n.first : n.second;
    // c and w already describe the chosen half here, so a child without words ends the walk.
    if (size == 0) return;
    p += n.header + (first ? 0 : n.first);
  }
}
