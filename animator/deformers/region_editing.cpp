// Editing regions and deformer instances, and the region display lattices.
#include "animator/deformers/region_editing.h"

#include <exception>
#include <new>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/display/vertex/vertex_copy.h"
#include "base/fw_string.h"
#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

namespace {

namespace R = DeformRequest;
namespace M = DeformMessage;

// The kind of the first instance that DeformRegionCreate puts into a new region.
constexpr std::int32_t kBendKind = 4;
// Undo codes of 'IIUN': channels just made, channels about to go.
constexpr std::int32_t kRecordCreated = 10, kRecordRemoved = 11;
// Flag-word bits kept beside the axis and the three axis flags.
constexpr std::uint32_t kAxisBits[3] = {0x80, 0x100, 0x200};
// Indexed by axis, 0 for X to 2 for Z, so Y is 0x800.
constexpr std::uint32_t kDeformedBits[3] = {0x400, 0x800, 0x1000};
// Both tables together, cleared as one when an instance changes kind; the other flag bits survive
// that.
constexpr std::uint32_t kKeptBits = 0x80 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000;
// 15 steps need 16 points, so the 12 box edges take 192 points and 180 edge records. The lattice
// size constants must agree with this.
constexpr std::int32_t kEdgeSteps = 15;
// 'DCHG' codes.
constexpr Atlas::FourCC kAxisChanged = Atlas::MakeFourCC("DAAX"), kAxisFlagChanged = Atlas::MakeFourCC("DDAX"),
                        kFlagsChanged = Atlas::MakeFourCC("DFFG"), kBoxChanged = Atlas::MakeFourCC("DRGN");

void Notify(DeformerContext* c, Atlas::FourCC code) { DeformerNotifyChannelUpdate(c, code); }

// Each opened step needs a matching kCloseUndo from the caller, on the failure paths too.
void OpenStep(DeformerContext* c, bool recordData) {
  Notify(c, R::kOpenUndo);
  if (recordData) Notify(c, R::kRecordUndo);
}

// A step that holds the state before a change made after it is closed.
void RecordStateStep(DeformerContext* c) {
  OpenStep(c, true);
  Notify(c, R::kCloseUndo);
}

// Kinds without a handler are refused by the callers before they open an undo step or change
// anything.
bool HasHandler(std::int32_t kind) {
  const DeformerTableRow* row = DeformerTableRowOf(kind);
  return row && row->handler;
}

// The three parts are only useful together; a region lacking any of them is left out of display
// work.
bool HasLattice(const DeformRegion* r) { return r->baseLattice && r->deformedLattice && r->latticeEdges; }

// The instance's name and channels, as a new one of its kind gets them.
void NameAndRegister(DeformerContext* c, DeformRegion* r, DeformerNode* n) {
  FWStr<255> name;
  DeformerKindDisplayName(c, n->record.settings.kind, name);
  const std::string text(name.Data(), name.Length());
  DeformerCreateChannels(c, r, n, text.c_str());
}

// The region's matrices are derived from its position and rotation, so the setters of both come
// here before the refresh, which transforms the lattice with them.
void AfterRegionMove(DeformerContext* c, DeformRegion* r) {
  DeformRegionUpdateMatrices(r->record, &c->origin);
}

void StoreCorners(DeformerContext* c, DeformRegion* r, DeformerNode* n, const DeformPoint* minimum,
                  const DeformPoint* maximum, bool tracking) {
  DeformRegionBox& box = r->record.settings.box;
  // A null corner keeps its value and its channel. Channel 5 is the minimum, 6 the maximum.
  if (minimum) box.minimum = *minimum;
  if (maximum) box.maximum = *maximum;
  if (minimum) DeformRegionStoreChannel(c, r, 5, tracking);
  if (maximum) DeformRegionStoreChannel(c, r, 6, tracking);
  // Sent after the corners are stored, so the instance's handler finds the new box in the region.
  if (n) DeformerSendChange(c, n, r, kBoxChanged, nullptr);
}

void SetCorners(DeformerContext* c, DeformRegion* r, DeformerNode* n, const DeformPoint* minimum,
                const DeformPoint* maximum) {
  if (!c || !r) return;
  // An instance told of the new box may reset itself (the lattice kinds
  // place their points anew): the step keeps what it had.
  OpenStep(c, n != nullptr);
  StoreCorners(c, r, n, minimum, maximum, false);
  Notify(c, R::kCloseUndo);
  // The base lattice is laid along the box edges, so it must be rebuilt before the refresh deforms
  // a copy of it. Position and rotation need no rebuild, as they act only through the matrices.
  DeformRegionRebuildLattice(r);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kTool);
}

// Rotation angles 1-3 (X, Y, Z) stored and keyed, or all three.
void SetRotation(DeformerContext* c, DeformRegion* r, const DeformPoint& angles, int first, int last,
                 bool tracking) {
  if (!c || !r) return;
  // A tracked change opens and closes no undo step here, and the tracking flag goes on to the
  // channel store.
  if (!tracking) Notify(c, R::kOpenUndo);
  // Only the angles from first to last are read, so the single-axis setters can pass 0 for the
  // others without resetting them.
  for (int k = first; k <= last; ++k) r->record.settings.rotation[k] = angles[k];
  AfterRegionMove(c, r);
  // Channels 2, 3 and 4 hold the X, Y and Z angles; channel 1 is the position.
  for (int k = first; k <= last; ++k) DeformRegionStoreChannel(c, r, 2 + k, tracking);
  if (!tracking) Notify(c, R::kCloseUndo);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kTool);
}

void SetPosition(DeformerContext* c, DeformRegion* r, const DeformPoint& position, bool tracking) {
  if (!c || !r) return;
  if (!tracking) Notify(c, R::kOpenUndo);
  r->record.settings.position = position;
  // The matrices still describe the old place until this call, and the refresh below depends on
  // them.
  AfterRegionMove(c, r);
  DeformRegionStoreChannel(c, r, 1, tracking);
  if (!tracking) Notify(c, R::kCloseUndo);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kTool);
}

void SetAmount(DeformerContext* c, DeformerNode* n, double amount, bool tracking) {
  if (!c || !n) return;
  if (!tracking) Notify(c, R::kOpenUndo);
  n->record.settings.amount = amount;
  // The amount is stored on the instance alone, so no region, matrix or base lattice is involved.
  DeformerStoreAmount(c, n, 1, tracking);
  if (!tracking) Notify(c, R::kCloseUndo);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kData);
}

// An axis flag and its flag-word bit, after the step that holds the state.
void SetAxisFlag(DeformerContext* c, DeformRegion* r, DeformerNode* n, int axis, bool on) {
  if (!c || !n) return;
  // The step is filled and closed before the flag changes, so an Undo brings back the earlier
  // state.
  RecordStateStep(c);
  DeformerSettings& d = n->record.settings;
  // The byte and the flag-word bit change together: switching Y on sets deformed[1] to 1 and adds
  // 0x800.
  d.deformed[axis] = on ? 1 : 0;
  if (on)
    d.flags |= kDeformedBits[axis];
  else
    d.flags &= ~kDeformedBits[axis];
  DeformerSendChange(c, n, r, kAxisFlagChanged, nullptr);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kData);
}

// Takes the instance out of the region's list without freeing it. The neighbours and the list head
// are relinked before its own pointers are cleared, as they are read from those pointers.
void Unlink(DeformRegion* r, DeformerNode* n) {
  if (n->previous) n->previous->next = n->next;
  if (n->next) n->next->previous = n->previous;
  if (r->firstDeformer == n) r->firstDeformer = n->next;
  n->previous = n->next = nullptr;
  --r->deformerCount;
}

}  // namespace

DeformRegion* DeformRegionCreate(DeformerContext* c, DeformRegion* after, const std::string& name,
                                 const DeformPoint& position, const DeformPoint& rotation,
                                 const DeformPoint& minimum, const DeformPoint& maximum, bool withUndo) {
  if (!c) return nullptr;
  // The step opens before the region exists, so the recorded data is the state without it.
  if (withUndo) OpenStep(c, true);
  DeformRegion* r = DeformRegionInsertWithBox(c, after, name, position, rotation, minimum, maximum);
  if (r) {
    r->record.settings.flags = 0;
    DeformRegionCreateChannels(c, r);
    DeformRegionUpdateMatrices(r->record, &c->origin);
    // The first instance is added without a step of its own, since any step wanted is already open
    // here.
    DeformerNodeAdd(c, r, nullptr, kBendKind, false);
    // Recorded last, when the region's channels and its first instance are already in place.
    if (withUndo) DeformerRecordRemoval(c, r->record.settings.id, kRecordCreated);
  }
  // Closed even when no region could be made, or the step would stay open.
  if (withUndo) Notify(c, R::kCloseUndo);
  return r;
}

DeformerNode* DeformerNodeAdd(DeformerContext* c, DeformRegion* r, DeformerNode* after, std::int32_t kind,
                              bool withUndo) {
  if (!c || !r || !HasHandler(kind)) return nullptr;
  if (withUndo) OpenStep(c, true);
  DeformerNode* n = nullptr;
  try {
    n = DeformerNodeNew(c, r, after, kind);
    if (n) {
      // Name and channels must come before the undo record below, which refers to the instance by
      // its id.
      NameAndRegister(c, r, n);
      Notify(c, R::kTool);
      if (withUndo) DeformerRecordRemoval(c, n->record.settings.id, kRecordCreated);
    }
  } catch (const std::exception&) {
    // An exception becomes a null result, so control still reaches the call that closes the step.
    n = nullptr;
  }
  if (withUndo) Notify(c, R::kCloseUndo);
  return n;
}

// Opens no undo step of its own. The instance leaves the list first, so the refresh no longer
// meets it, and its channels go while the node is still alive. The caller's pointer is dead
// afterwards.
void DeformerNodeRemove(DeformerContext* c, DeformRegion* r, DeformerNode* n) {
  if (!c || !r || !n) return;
  Unlink(r, n);
  DeformerRemoveChannels(c, n);
  delete n;
  DeformRegionsRefreshAll(c);
  Notify(c, R::kData);
}

// Changes the kind in place: the node keeps its address and its place in the region's list, while
// its channels, name and id are renewed. Returns 0 when done, or kDeformerUnknownMessage for a
// null argument or a kind without a handler, in which case nothing has changed.
std::int32_t DeformerNodeSetKind(DeformerContext* c, DeformRegion* r, DeformerNode* n, std::int32_t kind) {
  if (!c || !r || !n || !HasHandler(kind)) return kDeformerUnknownMessage;
  OpenStep(c, true);
  // The old folder goes and the new kind's one takes the next free id: the
  // step keeps both, or an Undo leaves the restored instance without its
  // channels (its old id taken or gone) and the new folder behind.
  DeformerRecordRemoval(c, n->record.settings.id, kRecordRemoved);
  DeformerRemoveChannels(c, n);
  DeformerSettings& d = n->record.settings;
  d.amount = 0;
  d.kind = static_cast<std::int16_t>(kind);
  // An axis of -1 becomes 1 (Y), so the defaults below are set up for it as well.
  if (d.axis == -1) d.axis = 1;
  d.flags &= ~kKeptBits;
  if (d.axis >= 0 && d.axis <= 2) {
    // Each axis deforms across itself: X and Z towards y, Y towards x.
    const std::uint8_t crossX = d.axis == 1 ? 1 : 0;
    // Axis 1 gives 1, 0, 0; axis 0 or 2 gives 0, 1, 0.
    d.deformed[0] = crossX;
    d.deformed[1] = crossX ? 0 : 1;
    d.deformed[2] = 0;
    d.flags |= kDeformedBits[d.axis];
  }
  // Runs once the kind and axis are final, since the settings it works on must belong to the new
  // kind.
  DeformerInit(c, n, r, true);
  NameAndRegister(c, r, n);
  // The id is read again here because the new channels may have brought a different one than the
  // id recorded above.
  DeformerRecordRemoval(c, n->record.settings.id, kRecordCreated);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kCloseUndo);
  Notify(c, R::kData);
  return 0;
}

void DeformerNodeSetAxis(DeformerContext* c, DeformRegion* r, DeformerNode* n, std::int32_t axis) {
  if (!c || !n) return;
  RecordStateStep(c);
  DeformerSettings& d = n->record.settings;
  d.axis = static_cast<std::int8_t>(axis);
  // Another axis value is still stored, but the flag word keeps its earlier axis bits. For 0 to 2
  // exactly one stays set: axis 2 leaves 0x200 alone of the three.
  if (axis >= 0 && axis <= 2) {
    for (std::uint32_t bit : kAxisBits) d.flags &= ~bit;
    d.flags |= kAxisBits[axis];
  }
  DeformerSendChange(c, n, r, kAxisChanged, nullptr);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kData);
}

void DeformerNodeSetAxisFlagX(DeformerContext* c, DeformRegion* r, DeformerNode* n, bool on) {
  SetAxisFlag(c, r, n, 0, on);
}
void DeformerNodeSetAxisFlagY(DeformerContext* c, DeformRegion* r, DeformerNode* n, bool on) {
  SetAxisFlag(c, r, n, 1, on);
}
void DeformerNodeSetAxisFlagZ(DeformerContext* c, DeformRegion* r, DeformerNode* n, bool on) {
  SetAxisFlag(c, r, n, 2, on);
}

void DeformerNodeSetFlags(DeformerContext* c, DeformRegion* r, DeformerNode* n, std::uint32_t flags) {
  if (!c || !n) return;
  RecordStateStep(c);
  // Replaces the whole word, so bits the caller leaves out are cleared. The separate axis and
  // deformed fields do not follow it.
  n->record.settings.flags = flags;
  DeformerSendChange(c, n, r, kFlagsChanged, nullptr);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kData);
}

void DeformerNodeSetAmount(DeformerContext* c, DeformerNode* n, double amount) { SetAmount(c, n, amount, false); }

void DeformRegionSetPosition(DeformerContext* c, DeformRegion* r, const DeformPoint& position) {
  SetPosition(c, r, position, false);
}
void DeformRegionSetRotation(DeformerContext* c, DeformRegion* r, const DeformPoint& angles) {
  SetRotation(c, r, angles, 0, 2, false);
}
// The zeros only fill the point; the range 0 to 0 keeps Y and Z as they are.
void DeformRegionSetRotationX(DeformerContext* c, DeformRegion* r, double angle) {
  SetRotation(c, r, {angle, 0, 0}, 0, 0, false);
}
void DeformRegionSetRotationY(DeformerContext* c, DeformRegion* r, double angle) {
  SetRotation(c, r, {0, angle, 0}, 1, 1, false);
}
void DeformRegionSetRotationZ(DeformerContext* c, DeformRegion* r, double angle) {
  SetRotation(c, r, {0, 0, angle}, 2, 2, false);
}

// The other corner stays as it is. The instance may be null: then no data is recorded in the step
// and no change message is sent.
void DeformRegionSetMinimum(DeformerContext* c, DeformRegion* r, DeformerNode* n, const DeformPoint& corner) {
  SetCorners(c, r, n, &corner, nullptr);
}
void DeformRegionSetMaximum(DeformerContext* c, DeformRegion* r, DeformerNode* n, const DeformPoint& corner) {
  SetCorners(c, r, n, nullptr, &corner);
}
void DeformRegionSetBox(DeformerContext* c, DeformRegion* r, DeformerNode* n, const DeformPoint& minimum,
                        const DeformPoint& maximum) {
  SetCorners(c, r, n, &minimum, &maximum);
}

void DeformerNodeTrackAmount(DeformerContext* c, DeformerNode* n, double amount) { SetAmount(c, n, amount, true); }

void DeformRegionTrackPosition(DeformerContext* c, DeformRegion* r, const DeformPoint& position) {
  SetPosition(c, r, position, true);
}
void DeformRegionTrackRotation(DeformerContext* c, DeformRegion* r, const DeformPoint& angles) {
  SetRotation(c, r, angles, 0, 2, true);
}

// The tracked form of setting the box: the channels and the instance are brought up to date on
// each call, but no undo step is opened, so nothing the instance resets is recorded here.
void DeformRegionTrackBox(DeformerContext* c, DeformRegion* r, DeformerNode* n, const DeformPoint& minimum,
                          const DeformPoint& maximum) {
  if (!c || !r) return;
  StoreCorners(c, r, n, &minimum, &maximum, true);
  DeformRegionRebuildLattice(r);
  DeformRegionsRefreshAll(c);
  Notify(c, R::kTool);
}

bool DeformerRunOptionsDialog(DeformerContext* c, DeformRegion* r, DeformerNode* n) {
  if (!c || !n) return false;
  // Opened before the options message because the handler gets the live record, and the step must
  // hold the values from before any edit.
  OpenStep(c, true);
  DeformerOptionsBlock b;
  b.deformer = &n->record;
  b.region = r ? &r->record : nullptr;
  b.changed = 0;
  // Accepted only if the handler returns 0 and raises changed, which starts at 0; a handler that
  // does nothing counts as a cancel.
  const bool accepted = DeformerSend(n->record.settings.kind, c, M::kOptions, b) == 0 && b.changed;
  if (accepted) {
    DeformerChannelsBlock s;
    s.deformer = &n->record;
    s.region = b.region;
    // The kind's own handler stores the channels, since the settings edited differ from kind to
    // kind.
    DeformerSend(n->record.settings.kind, c, M::kStoreChannels, s);
    Notify(c, R::kData);
    DeformRegionsRefreshAll(c);
    Notify(c, R::kTool);
  }
  // Reached after a cancel too, so the step never stays open.
  Notify(c, R::kCloseUndo);
  return accepted;
}

// For callers that have already altered the deformers themselves: it refreshes the lattices and
// sends both notices, but records no undo.
void DeformersChanged(DeformerContext* c) {
  if (!c) return;
  DeformRegionsRefreshAll(c);
  Notify(c, R::kData);
  Notify(c, R::kTool);
}

bool DeformRegionAllocateLattice(DeformRegion* r) {
  try {
    r->baseLattice = std::make_unique<CVertexListVec<Fxyzw>>(kLatticePoints);
    r->deformedLattice = std::make_unique<CVertexListVec<Fxyzw>>(kLatticePoints);
    r->latticeEdges = std::make_unique<EdgeTable>(std::size_t(kLatticeEdges));
    return true;
  } catch (const std::bad_alloc&) {
    // All or nothing: a partial allocation is dropped, so HasLattice answers false and the region
    // simply goes without a display lattice.
    r->baseLattice.reset();
    r->deformedLattice.reset();
    r->latticeEdges.reset();
    return false;
  }
}

void DeformRegionRebuildLattice(DeformRegion* r) {
  if (!r || !HasLattice(r)) return;
  const DeformRegionBox& box = r->record.settings.box;
  // 0-2 the minimum's x, y, z, 3-5 the maximum's.
  const double v[6] = {box.minimum[0], box.minimum[1], box.minimum[2],
                       box.maximum[0], box.maximum[1], box.maximum[2]};
  // Each edge is a start and an end corner, given as indexes into v. {0, 1, 2} is the minimum
  // corner and {3, 1, 2} the same corner at the maximum x, so the first edge runs along x.
  static const int kEdges[12][2][3] = {
      {{0, 1, 2}, {3, 1, 2}}, {{0, 4, 2}, {3, 4, 2}}, {{0, 4, 5}, {3, 4, 5}}, {{0, 1, 5}, {3, 1, 5}},
      {{3, 1, 2}, {3, 4, 2}}, {{3, 1, 5}, {3, 4, 5}}, {{0, 1, 5}, {0, 4, 5}}, {{0, 1, 2}, {0, 4, 2}},
      {{3, 1, 2}, {3, 1, 5}}, {{3, 4, 5}, {3, 4, 2}}, {{0, 4, 5}, {0, 4, 2}}, {{0, 1, 2}, {0, 1, 5}}};
  CVertexListVec<Fxyzw>& points = *r->baseLattice;
  points.Resize(kLatticePoints);
  EdgeTable& edges = *r->latticeEdges;
  edges.assign(std::size_t(kLatticeEdges), EdgeRecord{});
  std::int32_t point = 0, edge = 0;
  for (const auto& e : kEdges) {
    double at[4] = {v[e[0][0]], v[e[0][1]], v[e[0][2]], 1.0};
    double step[3];
    // Two of the three steps are 0, as an edge runs along one axis. From x 0 to x 30 the step is
    // 2.
    for (int k = 0; k < 3; ++k) step[k] = (v[e[1][k]] - at[k]) / kEdgeSteps;
    // Edges do not share corner points; each lays its own 16, so a corner appears once for every
    // edge that meets there.
    points.Set(point++, at);
    for (int i = 0; i < kEdgeSteps; ++i) {
      // Here point is already the index of the point about to be set. The first box edge joins 0-1
      // up to 14-15, the second starts afresh at 16, and nothing joins 15 to 16.
      EdgeInit(&edges[std::size_t(edge++)], point - 1, point, -1, -1);
      // Repeated addition, as the lattice has always been laid.
      for (int k = 0; k < 3; ++k) at[k] += step[k];
      points.Set(point++, at);
    }
  }
  // The deformed lattice has the plain box shape until the next refresh bends it.
  CopyVertexList(r->baseLattice.get(), r->deformedLattice.get());
}

// With a null region only the deformed lattices are refreshed, from base lattices as they stand.
void DeformRegionsRefresh(DeformerContext* c, DeformRegion* r) {
  if (!c) return;
  if (r) DeformRegionRebuildLattice(r);
  DeformRegionsRefreshAll(c);
}

namespace {

// Everything the direct evaluation reads of the context, as the stream
// encodes it, with the work blocks and the suspension.
std::vector<std::uint8_t> LatticeSource(const DeformerContext& c) {
  // Two equal results mean a refresh would change nothing. Any further state the evaluation comes
  // to read must be written here too, or DeformRegionsRefreshIfChanged will miss its changes.
  GeometryBuffer b(0);
  b.Write8(IsDeformationSuspended() ? 1 : 0);
  for (const DeformRegion* r = c.firstRegion; r; r = r->next) {
    // A region that gains or loses its lattice changes the bytes even when its settings do not.
    b.Write8(HasLattice(r) ? 1 : 0);
    WriteRegionBody(b, r->record.settings);
    for (const DeformerNode* n = r->firstDeformer; n; n = n->next) {
      WriteDeformerBody(b, n->record.settings);
      // The size goes ahead of the bytes, so a change in the length of a work block shows up as
      // well.
      b.Write32(n->record.workSize);
      if (n->record.work) b.WriteBytes(n->record.work.get(), n->record.workSize);
    }
  }
  return b.Take();
}

}  // namespace

void DeformRegionsRefreshIfChanged(DeformerContext* c) {
  // Encodes the settings afresh on each call and compares them with the bytes kept by the last
  // refresh, which avoids deforming the lattice points when nothing has changed.
  if (c && LatticeSource(*c) != c->latticeSource) DeformRegionsRefreshAll(c);
}

// Does all regions, not just an edited one, because each lattice point is deformed through the
// whole context and can be moved by another region's instances.
void DeformRegionsRefreshAll(DeformerContext* c) {
  if (!c) return;
  for (DeformRegion* r = c->firstRegion; r; r = r->next) {
    if (!HasLattice(r)) continue;
    // Starts from the undeformed points each time; otherwise repeated refreshes would pile one
    // deformation on another.
    CopyVertexList(r->baseLattice.get(), r->deformedLattice.get());
    const DeformRegionBox& box = r->record.settings.box;
    for (std::int32_t i = 0; i < r->deformedLattice->Count(); ++i) {
      double p[4];
      r->deformedLattice->Get(i, p);
      // The lattice is kept in the region's own space, but the deformation works in object space,
      // so each point goes there, is deformed and comes back.
      MatrixTransformPoint(box.toObject, p);
      DeformPointDirect(c, -1, p, nullptr, nullptr);
      MatrixTransformPoint(box.fromObject, p);
      // The fourth component is set back to 1, whatever the transforms and the deformation left in
      // it.
      p[3] = 1.0;
      r->deformedLattice->Set(i, p);
    }
  }
  // Taken after the lattices are done, so a following check finds equal bytes and leaves them
  // alone.
  c->latticeSource = LatticeSource(*c);
}
