// The Bezier deformer: the box laid onto a cubic curve of six control
// points through a 4 × 2 × 2 lattice kept in the work block.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/deformers/bezier_editing.h"
#include "animator/deformers/deformer_kinds.h"
#include "base/files/strm_stream.h"
#include "base/string_lists.h"
#include "renderer/DeformMgr/source/DeformLattices.h"

namespace {

namespace M = DeformMessage;

constexpr std::int32_t kBezierNames = 8107, kBezier2Names = 8110;
// The two constants share one mask, 0x1F80 in all, so clearing it leaves the other bits of flags
// as they were.
constexpr std::uint32_t kAxisAndDeformedBits = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;
constexpr Atlas::FourCC kAxisChanged = Atlas::MakeFourCC("DAAX"), kBoxChanged = Atlas::MakeFourCC("DRGN");

// Null when the record has no work block or one too small for Work, which keeps the cast from
// reaching past its end. Callers must test the result.
template <class Work>
Work* WorkOf(DeformerRecord& r) {
  return r.work && r.workSize >= sizeof(Work) ? reinterpret_cast<Work*>(r.work.get()) : nullptr;
}

void EveryAxisDeformed(DeformerSettings& d) {
  for (std::uint8_t& f : d.deformed) f = 1;
  d.flags &= ~kAxisAndDeformedBits;
}

// The longest extent; ties go to Y.
std::int8_t LongestAxis(const DeformRegionBox& box) {
  double e[3];
  // fabs keeps the extent right when a box has its minimum above its maximum.
  for (int k = 0; k < 3; ++k) e[k] = std::fabs(box.maximum[k] - box.minimum[k]);
  // Both tests are strict, so a tie for longest falls through to 1: extents 6, 6, 2 give Y and so
  // do 6, 2, 6, while 6, 2, 3 give X.
  return e[0] > e[1] && e[0] > e[2] ? 0 : e[2] > e[0] && e[2] > e[1] ? 2 : 1;
}

// What separates the two lattice kinds.
struct LatticeKind {
  std::int32_t nameList;
  // Serves twice: as the answer to the work size query and as the least size at which a record's
  // block is used.
  std::int32_t workSize;
  std::int32_t (*deform)(const DeformCall& call);
  void (*newDefaults)(DeformerSettings& d);
  // Must accept a null work pointer, since Initialise and Adapt call it before they test the
  // block. setExtent, build and current dereference theirs, so their callers test first.
  void (*defaultPoints)(DeformerSettings& d, const DeformRegionBox& box, void* work);
  void (*setExtent)(void* work, const DeformRegionBox& box);
  void (*build)(const DeformerSettings& d, const DeformRegionBox& box, void* work);
  bool (*current)(const DeformerSettings& d, const void* work);
  void (*duplicate)(DeformerSettings& target, const DeformerSettings& source);
  // The used control points.
  std::int32_t (*points)(const DeformerSettings& d, const DeformPoint** first);
  // Channels, handles and drags.
  std::int32_t (*edit)(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block);
};

// The untyped twin of WorkOf for the shared handlers, with the size taken from the table. A block
// that is too short counts as none.
void* Work(const LatticeKind& kind, DeformerRecord& r) {
  return r.work && r.workSize >= std::uint32_t(kind.workSize) ? r.work.get() : nullptr;
}

// Two separate steps: isNew fills in the settings and default points, always sets up the work
// block. When the second is not asked for, the deform message builds the lattice later if it is
// not current.
std::int32_t Initialise(const LatticeKind& kind, DeformerInitBlock& b) {
  if (!b.deformer || !b.region) return kDeformerHandled;
  DeformerRecord& r = *b.deformer;
  DeformerSettings& d = r.settings;
  const DeformRegionBox& box = b.region->settings.box;
  void* work = Work(kind, r);
  if (b.isNew == 1) {
    d.amount = 100;
    d.axis = LongestAxis(box);
    EveryAxisDeformed(d);
    kind.newDefaults(d);
    kind.defaultPoints(d, box, work);
  }
  if (b.always != 1) return kDeformerHandled;
  // A missing block is an error here, returned as 2, since extent and lattice have nowhere to go.
  // The deform and change messages pass over the same case and answer handled.
  if (!work) return 2;
  kind.setExtent(work, box);
  kind.build(d, box, work);
  return kDeformerHandled;
}

// A new axis or box asks for the default points again instead of fitting the present ones; other
// changes return at once. The lattice comes last because it is built from the settings, which are
// brought up to date even without a work block.
void Adapt(const LatticeKind& kind, DeformerChangeBlock& b) {
  if (!b.deformer || !b.region) return;
  if (b.change != kAxisChanged && b.change != kBoxChanged) return;
  DeformerRecord& r = *b.deformer;
  void* work = Work(kind, r);
  const DeformRegionBox& box = b.region->settings.box;
  kind.defaultPoints(r.settings, box, work);
  if (b.change == kAxisChanged) EveryAxisDeformed(r.settings);
  if (work) kind.build(r.settings, box, work);
}

// The answer goes out through q.answer, while the return value is handled either way. A query not
// listed here leaves *q.answer as the caller set it.
std::int32_t Query(const LatticeKind& kind, DeformerQueryBlock& q) {
  if (!q.answer) return kDeformerHandled;
  if (q.query == M::kHasAmount) {
    *q.answer = 2;
  } else if (q.query == M::kDisplayName) {
    *q.answer = 1;
    if (q.data) GetIndString(static_cast<PStr*>(q.data), kind.nameList, 5);
  } else if (q.query == M::kWorkSize) {
    *q.answer = kind.workSize;
  } else if (q.query == M::kHasOptions) {
    *q.answer = 1;
  } else if (q.query == M::kAmountRange) {
    *q.answer = 1;
    if (auto* range = static_cast<double*>(q.data)) range[0] = 0, range[1] = 100;
  } else if (q.query == M::kExtent && q.deformer) {
    *q.answer = 1;
    // Widens the caller's two corners rather than setting them, so they must hold start values on
    // entry. With corners 0 and 10 on an axis, a control at 12 moves the upper one to 12 and one
    // at 5 changes nothing.
    const DeformPoint* points = nullptr;
    const std::int32_t n = kind.points(q.deformer->settings, &points);
    if (auto* corners = static_cast<DeformPoint*>(q.data))
      for (std::int32_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
          corners[0][k] = std::min(corners[0][k], points[i][k]);
          corners[1][k] = std::max(corners[1][k], points[i][k]);
        }
  }
  return kDeformerHandled;
}

// Serves the messages both kinds treat alike and hands the rest to the kind's edit function. When
// DeformerBlockAs gives null, the message is answered as handled with nothing done.
std::int32_t Handle(const LatticeKind& kind, Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  if (message == M::kDeform) {
    auto* b = DeformerBlockAs<DeformerDeformBlock>(size, block);
    if (!b || !b->deformer || !b->region || !b->point) return kDeformerHandled;
    void* work = Work(kind, *b->deformer);
    // Without room for a lattice the point stays where it is.
    if (!work) return kDeformerHandled;
    // The lattice follows the points lazily, in the work block itself.
    if (!kind.current(b->deformer->settings, work)) kind.build(b->deformer->settings, b->region->settings.box, work);
    kind.deform(DeformCall{&b->deformer->settings, &b->region->settings.box, b->point, b->vertexIndex, work});
    return kDeformerHandled;
  }
  if (message == M::kInitialise) {
    auto* b = DeformerBlockAs<DeformerInitBlock>(size, block);
    return b ? Initialise(kind, *b) : kDeformerHandled;
  }
  if (message == M::kQuery) {
    auto* b = DeformerBlockAs<DeformerQueryBlock>(size, block);
    return b ? Query(kind, *b) : kDeformerHandled;
  }
  if (message == M::kDuplicate) {
    auto* b = DeformerBlockAs<DeformerDuplicateBlock>(size, block);
    if (!b || !b->target || !b->source) return kDeformerHandled;
    kind.duplicate(b->target->settings, b->source->settings);
    // Copying the lattice along with the points saves the target from building it again. If either
    // record lacks a block, the check in the deform message catches a lattice that is out of date.
    void* to = Work(kind, *b->target);
    void* from = Work(kind, *b->source);
    if (to && from) std::memcpy(to, from, std::size_t(kind.workSize));
    return kDeformerHandled;
  }
  if (message == M::kChange) {
    if (auto* b = DeformerBlockAs<DeformerChangeBlock>(size, block)) Adapt(kind, *b);
    return kDeformerHandled;
  }
  return kind.edit(message, size, block);
}

const LatticeKind kBezier{
    kBezierNames,
    std::int32_t(sizeof(BezierWork)),
    bezier_deform,
    [](DeformerSettings& d) { d.bezier.followAnchor = 0; },
    [](DeformerSettings& d, const DeformRegionBox& box, void* w) {
      BezierDefaultPoints(d, box, static_cast<BezierWork*>(w));
    },
    [](void* w, const DeformRegionBox& box) { BezierSetExtent(*static_cast<BezierWork*>(w), box); },
    [](const DeformerSettings& d, const DeformRegionBox& box, void* w) {
      BezierBuildLattice(d, box, *static_cast<BezierWork*>(w));
    },
    [](const DeformerSettings& d, const void* w) { return BezierLatticeCurrent(d, *static_cast<const BezierWork*>(w)); },
    [](DeformerSettings& t, const DeformerSettings& s) { t.bezier = s.bezier; },
    [](const DeformerSettings& d, const DeformPoint** first) {
      *first = d.bezier.controls.data();
      return std::int32_t(6);
    },
    BezierEditMessage};

const LatticeKind kBezier2{
    kBezier2Names,
    std::int32_t(sizeof(Bezier2Work)),
    bezier2_deform,
    [](DeformerSettings& d) {
      d.bezier2.values[1] = 1.0;
      // Bits 1, 2 and 4. Drawing and picking test 2 for knots, 4 for the incoming and outgoing
      // controls and 8 for roll handles, so a new deformer shows knots and controls but no roll
      // handles until 8 is set.
      d.bezier2.latticeFlags = 7;
      d.bezier2.segments = 4;
    },
    [](DeformerSettings& d, const DeformRegionBox& box, void* w) {
      Bezier2DefaultPoints(d, box, static_cast<Bezier2Work*>(w));
    },
    [](void* w, const DeformRegionBox& box) { Bezier2SetExtent(*static_cast<Bezier2Work*>(w), box); },
    [](const DeformerSettings& d, const DeformRegionBox& box, void* w) {
      Bezier2BuildLattice(d, box, *static_cast<Bezier2Work*>(w));
    },
    [](const DeformerSettings& d, const void* w) {
      return Bezier2LatticeCurrent(d, *static_cast<const Bezier2Work*>(w));
    },
    [](DeformerSettings& t, const DeformerSettings& s) { t.bezier2 = s.bezier2; },
    [](const DeformerSettings& d, const DeformPoint** first) {
      *first = d.bezier2.controls.data();
      // Four slots a segment plus the knot and roll handle that close the curve: 4 segments use
      // 18. Points left in later slots do not widen the extent.
      return 4 * Bezier2SegmentCount(d) + 2;
    },
    BezierIIEditMessage};

}  // namespace

std::int32_t DeformBezierHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  return Handle(kBezier, message, size, block);
}

std::int32_t DeformBezierIIHandler(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  return Handle(kBezier2, message, size, block);
}

// The values carry no tags, so the reading branches must take them in the same order and width as
// the writing ones.
void BezierPrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  BezierParameters& p = record.settings.bezier;
  if (operation == M::kWriteParameters) {
    for (const DeformPoint& point : p.controls)
      for (double v : point) Atlas::Strm_WriteDouble(s, v);
    Atlas::Strm_WriteDouble(s, p.value);
    Atlas::Strm_Write8(s, p.followAnchor);
  } else if (operation == M::kReadParameters) {
    // Reading fills a copy first. One value that is not finite leaves the record as it was, yet
    // the block is read to its end, so the stream stands at what follows.
    BezierParameters read;
    bool finite = true;
    // The read must stand before && finite: turned round, the first bad value would stop further
    // reads and shift whatever comes behind it.
    for (DeformPoint& point : read.controls)
      for (double& v : point) finite = std::isfinite(v = Atlas::Strm_ReadDouble(s)) && finite;
    finite = std::isfinite(read.value = Atlas::Strm_ReadDouble(s)) && finite;
    read.followAnchor = Atlas::Strm_Read8(s) ? 1 : 0;
    if (finite) p = read;
  } else if (operation == M::kWriteWork) {
    const BezierWork* work = WorkOf<BezierWork>(record);
    // Zeros stand in for a missing work block, so the saved length is the same and the reader can
    // skip a fixed number of doubles.
    const BezierWork none{};
    const double* v = &(work ? work : &none)->lattice[0][0];
    for (std::int32_t i = 0; i < kBezierWorkDoubles; ++i) Atlas::Strm_WriteDouble(s, v[i]);
  } else if (operation == M::kReadWork) {
    // The lattice is rebuilt from the points: what was saved is passed over.
    for (std::int32_t i = 0; i < kBezierWorkDoubles; ++i) Atlas::Strm_ReadDouble(s);
  }
}

void Bezier2PrivateTransfer(Atlas::Strm_Stream& s, Atlas::FourCC operation, DeformerRecord& record) {
  Bezier2Parameters& p = record.settings.bezier2;
  if (operation == M::kWriteParameters) {
    for (const DeformPoint& point : p.controls)
      for (double v : point) Atlas::Strm_WriteDouble(s, v);
    // The two values go through float and come back with about seven digits: 0.1 returns as
    // 0.10000000149. The control points keep full doubles.
    Atlas::Strm_WriteFloat(s, static_cast<float>(p.values[0]));
    Atlas::Strm_WriteFloat(s, static_cast<float>(p.values[1]));
    Atlas::Strm_Write8(s, p.latticeFlags);
    Atlas::Strm_Write8(s, p.segments);
  } else if (operation == M::kReadParameters) {
    Bezier2Parameters read;
    bool finite = true;
    for (DeformPoint& point : read.controls)
      for (double& v : point) finite = std::isfinite(v = Atlas::Strm_ReadDouble(s)) && finite;
    for (double& v : read.values) finite = std::isfinite(v = Atlas::Strm_ReadFloat(s)) && finite;
    read.latticeFlags = Atlas::Strm_Read8(s);
    read.segments = Atlas::Strm_Read8(s);
    // More segments than the slots hold is damage: the whole block goes.
    if (!finite || read.segments < 1 || read.segments > kBezier2MostSegments) return;
    p = read;
  } else if (operation == M::kWriteWork || operation == M::kReadWork) {
    Bezier2Work* work = WorkOf<Bezier2Work>(record);
    // Reading goes into a copy: only the channel ids are kept, whole, and the
    // lattice stays the one built from the points.
    Bezier2Work read{};
    const bool write = operation == M::kWriteWork;
    // Refers to the record's block just for a write that has one. A read, or a write without a
    // block, uses the zeroed copy, so the stream moves by the same number of bytes.
    Bezier2Work& w = write && work ? *work : read;
    // One routine for both directions keeps the written and the read layout the same.
    auto doubles = [&](double* v, int n) {
      for (int i = 0; i < n; ++i)
        if (write)
          Atlas::Strm_WriteDouble(s, v[i]);
        else
          v[i] = Atlas::Strm_ReadDouble(s);
    };
    doubles(&w.points[0][0], 60);
    for (std::int32_t& id : w.channels)
      if (write)
        Atlas::Strm_Write32(s, std::uint32_t(id));
      else
        id = std::int32_t(Atlas::Strm_Read32(s));
    doubles(w.extent, 3);
    doubles(w.centre, 3);
    doubles(&w.lattice[0][0], 156);
    if (!write && work) std::copy(std::begin(read.channels), std::end(read.channels), work->channels);
  }
}
