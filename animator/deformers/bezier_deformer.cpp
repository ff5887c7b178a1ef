// The Bezier deformer: the box laid onto a cubic curve of six control
// points through a 4 × 2 × 2 lattice kept in the work block.
#include <algorithm>
#include <cmath>

#include "animator/deformers/deformer_kinds.h"
#include "base/files/strm_stream.h"
#include "base/string_lists.h"
#include "renderer/DeformMgr/source/DeformLattices.h"

namespace {

namespace M = DeformMessage;

constexpr std::int32_t kBezierNames = 8107;
constexpr std::uint32_t kAxisAndDeformedBits = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;
constexpr Atlas::FourCC kAxisChanged = Atlas::MakeFourCC("DAAX"), kBoxChanged = Atlas::MakeFourCC("DRGN");

BezierWork* WorkOf(DeformerRecord& r) {
  return r.work && r.workSize >= sizeof(BezierWork) ? reinterpret_cast<BezierWork*>(r.work.get()) : nullptr;
}

void EveryAxisDeformed(DeformerSettings& d) {
  for (std::uint8_t& f : d.deformed) f = 1;
  d.flags &= ~kAxisAndDeformedBits;
}

std::int32_t Initialise(DeformerInitBlock& b) {
  if (!b.deformer || !b.region) return kDeformerHandled;
  DeformerRecord& r = *b.deformer;
  DeformerSettings& d = r.settings;
  const DeformRegionBox& box = b.region->settings.box;
  BezierWork* work = WorkOf(r);
  if (b.isNew == 1) {
    d.amount = 100;
    double e[3];
    for (int k = 0; k < 3; ++k) e[k] = std::fabs(box.maximum[k] - box.minimum[k]);
    d.axis = e[0] > e[1] && e[0] > e[2] ? 0 : e[2] > e[0] && e[2] > e[1] ? 2 : 1;
    EveryAxisDeformed(d);
    BezierDefaultPoints(d, box, work);
    d.bezier.followAnchor = 0;
  }
  if (b.always != 1) return kDeformerHandled;
  if (!work) return 2;
  BezierSetExtent(*work, box);
  BezierBuildLattice(d, box, *work);
  return kDeformerHandled;
}

void Adapt(DeformerChangeBlock& b) {
  if (!b.deformer || !b.region) return;
  DeformerRecord& r = *b.deformer;
  BezierWork* work = WorkOf(r);
  if (b.change != kAxisChanged && b.change != kBoxChanged) return;
  const DeformRegionBox& box = b.region->settings.box;
  BezierDefaultPoints(r.settings, box, work);
  if (b.change == kAxisChanged) EveryAxisDeformed(r.settings);
  if (work) BezierBuildLattice(r.settings, box, *work);
}

std::int32_t Query(DeformerQueryBlock& q) {
  if (!q.answer) return kDeformerHandled;
  if (q.query == M::kHasAmount) {
    *q.answer = 2;
  } else if (q.query == M::kDisplayName) {
    *q.answer = 1;
    if (q.data) GetIndString(static_cast<PStr*>(q.data), kBezierNames, 5);
  } else if (q.query == M::kWorkSize) {
    *q.answer = std::int32_t(sizeof(BezierWork));
  } else if (q.query == M::kHasOptions) {
    *q.answer = 1;
  } else if (q.query == M::kAmountRange) {
    *q.answer = 1;
    if (auto* range = static_cast<double*>(q.data)) range[0] = 0, range[1] = 100;
  } else if (q.query == M::kExtent && q.deformer) {
    *q.answer = 1;
    if (auto* corners = static_cast<DeformPoint*>(q.data))
      for (const DeformPoint& p : q.deformer->settings.bezier.controls)
        for (int k = 0; k < 3; ++k) {
          corners[0][k] = std::min(corners[0][k], p[k]);
          corners[1][k] = std::max(corners[1][k], p[k]);
        }
  }
  return kDeformerHandled;
}

}  // namespace

std::int32_t DeformBezierHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  if (message == M::kDeform) {
    auto* b = DeformerBlockAs<DeformerDeformBlock>(size, block);
    if (!b || !b->deformer || !b->region || !b->point) return kDeformerHandled;
    BezierWork* work = WorkOf(*b->deformer);
    if (!work) return kDeformerHandled;
    if (!BezierLatticeCurrent(b->deformer->settings, *work))
      BezierBuildLattice(b->deformer->settings, b->region->settings.box, *work);
    DeformCall call{&b->deformer->settings, &b->region->settings.box, b->point, b->vertexIndex, work};
    bezier_deform(call);
    return kDeformerHandled;
  }
  if (message == M::kInitialise) {
    auto* b = DeformerBlockAs<DeformerInitBlock>(size, block);
    return b ? Initialise(*b) : kDeformerHandled;
  }
  if (message == M::kQuery) {
    auto* b = DeformerBlockAs<DeformerQueryBlock>(size, block);
    return b ? Query(*b) : kDeformerHandled;
  }
  if (message == M::kDuplicate) {
    auto* b = DeformerBlockAs<DeformerDuplicateBlock>(size, block);
    if (!b || !b->target || !b->source) return kDeformerHandled;
    b->target->settings.bezier = b->source->settings.bezier;
    BezierWork* to = WorkOf(*b->target);
    BezierWork* from = WorkOf(*b->source);
    if (to && from) *to = *from;
    return kDeformerHandled;
  }
  if (message == M::kChange) {
    if (auto* b = DeformerBlockAs<DeformerChangeBlock>(size, block)) Adapt(*b);
    return kDeformerHandled;
  }
  return kDeformerUnknownMessage;
}

void BezierPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  BezierParameters& p = record.settings.bezier;
  if (operation == M::kWriteParameters) {
    for (const DeformPoint& point : p.controls)
      for (double v : point) Atlas::Strm_WriteDouble(s, v);
    Atlas::Strm_WriteDouble(s, p.value);
    Atlas::Strm_Write8(s, p.followAnchor);
  } else if (operation == M::kReadParameters) {
    BezierParameters read;
    bool finite = true;
    for (DeformPoint& point : read.controls)
      for (double& v : point) finite = std::isfinite(v = Atlas::Strm_ReadDouble(s)) && finite;
    finite = std::isfinite(read.value = Atlas::Strm_ReadDouble(s)) && finite;
    read.followAnchor = Atlas::Strm_Read8(s) ? 1 : 0;
    if (finite) p = read;
  } else if (operation == M::kWriteWork) {
    const BezierWork* work = WorkOf(record);
    const BezierWork none{};
    const double* v = &(work ? work : &none)->lattice[0][0];
    for (std::int32_t i = 0; i < kBezierWorkDoubles; ++i) Atlas::Strm_WriteDouble(s, v[i]);
  } else if (operation == M::kReadWork) {
    // The lattice is rebuilt from the points: what was saved is passed over.
    for (std::int32_t i = 0; i < kBezierWorkDoubles; ++i) Atlas::Strm_ReadDouble(s);
  }
}
