/*
 * Keeps the one state object the plug-in's functions share, passes host calls on to it, finds the
 * frame buffers inside a work block and inverts the placement matrices. The three buffers follow
 * the block's head one after another, so a slot number and a buffer address can be turned into
 * each other.
 */
#include "plugins/grains/source/grains_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

GrainsModuleState gGrains;

void GrainsModuleInit() {
  gGrains = GrainsModuleState{};
  // The assignment replaces the whole object, so the marking has to follow it.
  gGrains.Mark(kGrainsMagic, kGrainsStateMarker);
}

void GrainsRefreshState(const PlugInCallHeader& h) { gGrains.Refresh(h); }

std::int32_t GrainsCallHost(std::uint32_t code, std::uint32_t size, void* block) {
  return gGrains.CallHost(code, size, block);
}

std::int32_t GrainsCallHostSticky(std::uint32_t code, std::uint32_t size, void* block) {
  return gGrains.CallHostSticky(code, size, block);
}

std::uint8_t* GrainsBuffer(ImageGrainsWork* work, int slot) {
  return reinterpret_cast<std::uint8_t*>(work) + kGrainsWorkHeadSize + std::size_t(slot) * kGrainsFrameBytes;
}

// Matches only the exact start of a buffer; any other pointer gives -1, which must not be used as
// a slot.
int GrainsSlotOf(const ImageGrainsWork* work, const std::uint8_t* buffer) {
  for (int slot = 0; slot < 3; ++slot)
    if (buffer == GrainsBuffer(const_cast<ImageGrainsWork*>(work), slot)) return slot;
  return -1;
}

// Gauss-Jordan elimination on the upper 3 by 3 part, with the translation in elements 12 to 14. A
// singular matrix gives the identity. The arrays must not overlap, since out is written before
// m[12] to m[14] are read.
void Matrix4InvertAffine(const double m[16], double out[16]) {
  double a[3][3], inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, scale[3];
  for (int r = 0; r < 3; ++r) {
    scale[r] = 0;
    for (int c = 0; c < 3; ++c) {
      a[r][c] = m[4 * r + c];
      scale[r] = std::max(scale[r], std::fabs(a[r][c]));
    }
  }
  bool singular = false;
  for (int k = 0; k < 3 && !singular; ++k) {
    int pivot = k;
    double best = -1;
    for (int r = k; r < 3; ++r) {
      const double s = scale[r] > 0 ? std::fabs(a[r][k]) / scale[r] : 0;
      if (s > best) best = s, pivot = r;
    }
    // The pivot is measured against its row's largest element, so a uniformly tiny matrix still
    // inverts.
    if (best < 1e-12) {
      singular = true;
      break;
    }
    std::swap(a[k], a[pivot]);
    std::swap(inv[k], inv[pivot]);
    std::swap(scale[k], scale[pivot]);
    for (int r = 0; r < 3; ++r) {
      if (r == k) continue;
      const double f = a[r][k] / a[k][k];
      for (int c = 0; c < 3; ++c) {
        a[r][c] -= f * a[k][c];
        inv[r][c] -= f * inv[k][c];
      }
    }
  }
  for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0 : 0.0;
  if (singular) return;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[4 * r + c] = inv[r][c] / a[r][r];
  // Needs the finished 3 by 3 inverse: scale 2 with translation 6 gives 0.5 and -(6 * 0.5) = -3.
  for (int c = 0; c < 3; ++c)
    out[12 + c] = -(m[12] * out[c] + m[13] * out[4 + c] + m[14] * out[8 + c]);
}
