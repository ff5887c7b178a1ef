// The Bezier and Bezier II control points as channels, handles and drags.
#include "animator/deformers/bezier_editing.h"

#include <cmath>
#include <string>

#include "animator/deformers/deformer_handle_messages.h"
#include "animator/deformers/bezier_options_dialog.h"
#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_services.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "renderer/DeformMgr/source/DeformGeometry.h"
#include "renderer/DeformMgr/source/DeformLattices.h"

namespace {

namespace M = DeformMessage;
namespace S = DeformService;
constexpr Atlas::FourCC kCoord = Atlas::MakeFourCC("CORD");
constexpr std::int32_t kBezierNames = 8107, kBezier2Names = 8110;
// The first is a cosine, so a roll handle within about 0.006 degrees of square counts as square;
// the second is a distance. Without slack, rounding alone could have the handles rewritten at each
// load.
constexpr double kRightAngle = 1e-4, kLengthSlack = 1e-4;
// What an undo step records of a channel: made, or about to go.
constexpr std::int32_t kRecordCreated = 10, kRecordRemoved = 11;
// A tenth of a full turn, and ten and a half such steps. The spare half makes the circle loop run
// ten times however the added steps round; an end at exactly one turn could lose the closing
// segment.
constexpr double kCircleStep = 0.6283185307179586, kCircleEnd = 6.5973445725385655;

// Working vector for the arithmetic below. The conversion from a stored DeformPoint is explicit,
// and results go back into one through Put or Move.
struct V {
  double x[3] = {0, 0, 0};
  V() = default;
  explicit V(const DeformPoint& p) : x{p[0], p[1], p[2]} {}
  V(double a, double b, double c) : x{a, b, c} {}
  double operator[](int k) const { return x[k]; }
};
V operator-(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V operator+(const V& a, const V& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V operator*(const V& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
V Cross(const V& a, const V& b) {
  V out;
  CrossProduct(a.x, b.x, out.x);
  return out;
}
double Dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const V& v) { return VectorLength(v.x); }
// Takes v by value, so the caller's vector keeps its length.
V WithLength(V v, double length) {
  VectorSetLength(v.x, length);
  return v;
}
void Put(DeformPoint& p, const V& v) { p = {v[0], v[1], v[2]}; }
void Move(DeformPoint& p, const V& d) { Put(p, V(p) + d); }

// The roll handle at right angles to the tangent, at the roll length.
void NormaliseRoll(const DeformPoint& end, const V& tangent, DeformPoint& roll, double rollLength) {
  V b = V(roll) - V(end);
  // A tangent of no length makes this 0 / 0, a NaN, which fails the comparison below; the handle
  // then has just its length checked.
  const double cosine = Dot(b, tangent) / (Length(tangent) * Length(b));
  // Crossing twice takes out b's part along the tangent and keeps b on its side. With tangent (2,
  // 0, 0) and b (1, 1, 0) the cosine is 0.71, the first cross gives (0, 0, 2) and the second (0,
  // 4, 0), which is then set to rollLength.
  if (std::fabs(cosine) > kRightAngle) b = WithLength(Cross(Cross(tangent, b), tangent), rollLength);
  else if (std::fabs(Length(b) - rollLength) > kLengthSlack) b = WithLength(b, rollLength);
  else return;
  // Reached after a change alone: a handle within both limits has returned above and keeps its
  // exact value.
  Put(roll, V(end) + b);
}

// The roll vector b (from the end point) square to the new tangent t at
// its length: turned with the tangent (k is the old tangent crossed with
// b); without k (no old tangent, or one along b) b's part across t; b kept
// while t gives no direction, a control lying on its end point.
V SquareRoll(const V& k, const V& t, const V& b, double length) {
  // With old tangent (1, 0, 0) and b (0, 1, 0), k is (0, 0, 1). A new tangent (0, 1, 0) then gives
  // (-1, 0, 0): b has made the same quarter turn as the tangent.
  V r = Cross(k, t);
  // The test on Dot(t, t) keeps zero out of the division. This line also serves a new tangent
  // along k, where b is already across t and passes through unchanged.
  if (Length(r) == 0 && Dot(t, t) > 0) r = b - t * (Dot(b, t) / Dot(t, t));
  return Length(r) == 0 ? b : WithLength(r, length);
}

// The end point or its control moved by d; the roll handle turns to stay
// at right angles to the new tangent, on its side, at its distance.
void MoveTangentEnd(DeformPoint& end, DeformPoint& control, DeformPoint& roll, const V& d, bool moveEnd) {
  // b, k and length must be taken before the move, as the turn is worked out from the old tangent.
  // Put then measures from the end's new place, so the roll handle goes along when the end itself
  // moves.
  const V b = V(roll) - V(end);
  const V k = Cross(V(control) - V(end), b);
  const double length = Length(b);
  Move(moveEnd ? end : control, d);
  Put(roll, V(end) + SquareRoll(k, V(control) - V(end), b, length));
}

// The roll handle moved by d, its motion along the tangent taken out, then
// brought back to its distance.
void TurnRoll(const DeformPoint& end, const V& tangent, DeformPoint& roll, const V& d) {
  // Measured before the drag and given back at the end, so dragging turns the handle without
  // stretching it.
  const double length = Length(V(roll) - V(end));
  V r = V(roll) + d;
  const V v = r - V(end);
  const double t = Length(tangent);
  // Divides by the squared length in two steps. Tangent (2, 0, 0) and v (3, 4, 0) give 6 / 2 / 2 =
  // 1.5, so (3, 0, 0) comes off and (0, 4, 0) is left. The tangent's sign cancels, so either
  // direction will do.
  r = r - tangent * (Dot(tangent, v) / t / t);
  Put(roll, V(end) + WithLength(r - V(end), length));
}

// The fields that channel requests share. Requests for handles are filled in by Handles::Send,
// which sets no value kind.
DeformerServiceRequest Request(DeformerMessageHeader* block) {
  DeformerServiceRequest q;
  q.context = block->context;
  q.valueKind = kCoord;
  return q;
}

std::int32_t Call(DeformerMessageHeader* block, Atlas::FourCC service, DeformerServiceRequest& q) {
  // A block without a callback gets refused, so callers see an ordinary failure and need no test
  // of their own.
  return block->callback ? block->callback(service, std::int32_t(sizeof q), &q) : kDeformerRefused;
}

std::int32_t AddChannel(DeformerMessageHeader* block, DeformerRecord& record, const std::string& name,
                        DeformPoint& value, std::int32_t previous, std::int32_t* id) {
  DeformerServiceRequest q = Request(block);
  q.name = name;
  // Points at the control itself, while previous and parent are locals of this function. Those two
  // addresses hold just for the length of the call.
  q.value = value.data();
  std::int32_t parent = record.settings.id;
  q.previous = &previous;
  q.parent = &parent;
  q.result = id;
  return Call(block, S::kAddChannel, q);
}

std::int32_t PointChannel(DeformerMessageHeader* block, Atlas::FourCC service, std::int32_t* id, DeformPoint& value) {
  DeformerServiceRequest q = Request(block);
  // The request works on a copy, so a get that fails leaves the control where it was.
  DeformPoint read = value;
  q.value = read.data();
  q.channel = id;
  const std::int32_t result = Call(block, service, q);
  if (result == 0) value = read;
  return result;
}

// The handle requests of one draw or pick.
struct Handles {
  DeformerMessageHeader* block;
  ViewRecord* view;
  GeometryDrawer* drawer;
  const Atlas::Matrix4* matrix;
  FWPoint mouse;

  // A knob is a request with a single point: b is null and so is the end. Line and Knob drop the
  // result, while picking hands it to Picked.
  std::int32_t Send(Atlas::FourCC service, const DeformPoint& a, const DeformPoint* b) const {
    DeformerServiceRequest q;
    q.context = block->context;
    q.start = a.data();
    q.end = b ? b->data() : nullptr;
    q.view = view;
    q.drawer = drawer;
    q.matrix = matrix;
    q.mouse = mouse;
    return Call(block, service, q);
  }
  void Line(const DeformPoint& a, const DeformPoint& b) const { Send(S::kDrawLine, a, &b); }
  void Knob(const DeformPoint& a) const { Send(S::kDrawKnob, a, nullptr); }
  // Ten segments about the end point, through the roll handle's half
  // distance and the side at right angles to it.
  void RollCircle(const DeformPoint& end, const V& side, const DeformPoint& roll) const {
    // u and w are perpendicular radii of equal length, half the roll distance: a handle 10 away
    // gives a circle of radius 5. w is across both side and u, so with a square roll handle the
    // circle lies in the plane across the tangent.
    const V u = (V(roll) - V(end)) * 0.5;
    const V w = WithLength(Cross(side, V(roll) - V(end)), Length(u));
    DeformPoint from, to;
    Put(from, V(end) + u);
    for (double angle = kCircleStep; angle < kCircleEnd; angle += kCircleStep) {
      Put(to, V(end) + u * std::cos(angle) + w * std::sin(angle));
      Line(from, to);
      from = to;
    }
  }
};

Handles DrawHandles(DeformerDrawBlock& b) { return {&b, b.view, b.drawer, b.matrix, {}}; }
Handles PickHandles(DeformerPickBlock& b) { return {&b, b.view, b.drawer, b.matrix, b.mouse}; }

// One pick test after the handle number was written: done (with the
// message's answer) on a hit or a failure.
bool Picked(std::int32_t result, std::int32_t* answer) {
  // 0 is a miss and lets the caller try the next handle. A hit becomes handled, since the handle
  // number already written says what was hit; other results are passed out as they are.
  if (result == 0) return false;
  *answer = result == kDeformerHandleHit ? kDeformerHandled : result;
  return true;
}

// ---------------------------------------------------------------------------
// Bezier: P0 to P5 in the channel order P0, P1, P4, P3, P2, P5.

constexpr int kBezierChannelOrder[6] = {0, 1, 4, 3, 2, 5};

// Channels are chained, each after the one before and the first after the amount channel, so the
// loop sets their order. Step i = 2 takes name 10, control P4 and channels[3]; channels[0] is not
// touched here. A failure stops the loop and leaves those already made.
std::int32_t BezierAddChannels(DeformerAddChannelsBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  DeformerRecord& r = *b.deformer;
  std::int32_t previous = b.amountChannel;
  for (int i = 0; i < 6; ++i) {
    FWStr<255> name;
    GetIndStringToFWString(name, kBezierNames, 8 + i);
    DeformPoint& p = r.settings.bezier.controls[std::size_t(kBezierChannelOrder[i])];
    if (std::int32_t e = AddChannel(&b, r, std::string(name.Data(), name.Length()), p, previous, &r.channels[1 + i]))
      return e;
    previous = r.channels[1 + i];
  }
  return kDeformerHandled;
}

// Stops at the first channel that fails and returns its result, so later ones are not stored.
// BezierLoadChannels carries on past a failure instead.
std::int32_t BezierStoreChannels(DeformerMessageHeader* block, DeformerRecord& r) {
  for (int i = 0; i < 6; ++i)
    if (std::int32_t e = PointChannel(block, S::kSetChannel, &r.channels[1 + i],
                                      r.settings.bezier.controls[std::size_t(kBezierChannelOrder[i])]))
      return e;
  return kDeformerHandled;
}

BezierWork* BezierWorkOf(DeformerRecord& r) {
  return r.work && r.workSize >= sizeof(BezierWork) ? reinterpret_cast<BezierWork*>(r.work.get()) : nullptr;
}

// Does nothing without a work block or region. The deform message checks whether the lattice is
// current before using it, which covers that case.
void BezierRebuild(DeformerRecord& r, const DeformRegionRecord* region) {
  if (BezierWork* w = BezierWorkOf(r); w && region) BezierBuildLattice(r.settings, region->settings.box, *w);
}

std::int32_t BezierLoadChannels(DeformerChannelsBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  DeformerRecord& r = *b.deformer;
  for (int i = 0; i < 6; ++i)
    PointChannel(&b, S::kGetChannel, &r.channels[1 + i], r.settings.bezier.controls[std::size_t(kBezierChannelOrder[i])]);
  // Channels are read one by one, so a loaded roll handle may be neither square nor at its length.
  // That is put right before the lattice is built from these points.
  BezierNormaliseRolls(r.settings.bezier);
  BezierRebuild(r, b.region);
  return kDeformerHandled;
}

std::int32_t BezierDraw(DeformerDrawBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  const auto& P = b.deformer->settings.bezier.controls;
  const Handles h = DrawHandles(b);
  // Each triple is an end point, its control and its roll handle; tracking groups the points the
  // same way.
  for (const auto& [e, d, r] : {std::array<int, 3>{0, 1, 4}, std::array<int, 3>{3, 2, 5}}) {
    h.Line(P[e], P[d]);
    h.Line(P[e], P[r]);
    h.RollCircle(P[e], V(P[d]) - V(P[e]), P[r]);
    h.Knob(P[e]);
    h.Knob(P[d]);
    h.Knob(P[r]);
  }
  return kDeformerHandled;
}

std::int32_t BezierPick(DeformerPickBlock& b) {
  if (!b.deformer || !b.handle) return kDeformerHandled;
  const auto& P = b.deformer->settings.bezier.controls;
  const Handles h = PickHandles(b);
  // The knobs of an end before its tangent line.
  const struct {
    // Numbers 1 to 6 are the point's index plus 1; 101 and 102 are the tangent lines of the two
    // ends. A lineEnd of -1 makes it a knob test, otherwise the line runs from point to lineEnd.
    std::int32_t handle;
    int point, lineEnd;
  } tests[] = {{1, 0, -1}, {2, 1, -1}, {5, 4, -1}, {101, 0, 1}, {4, 3, -1}, {3, 2, -1}, {6, 5, -1}, {102, 3, 2}};
  std::int32_t answer = kDeformerHandled;
  // The knobs sit at the ends of the lines, so a line tested first could take a click meant for
  // its knob. On a hit the number stays in *b.handle as the result.
  for (const auto& t : tests) {
    *b.handle = t.handle;
    const std::int32_t result = t.lineEnd < 0 ? h.Send(S::kPickKnob, P[std::size_t(t.point)], nullptr)
                                              : h.Send(S::kPickLine, P[std::size_t(t.point)], &P[std::size_t(t.lineEnd)]);
    if (Picked(result, &answer)) return answer;
  }
  *b.handle = 0;
  return kDeformerHandled;
}

std::int32_t BezierTrack(DeformerTrackBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  auto& P = b.deformer->settings.bezier.controls;
  if (b.phase == M::kTrackStart) {
    // Picking leaves 0 when nothing was hit, so there is no point to drag.
    if (b.handle <= 0) return kDeformerTrackedItself;
    // Kept for the later steps, which do not look at b.handle. Handles 101 and 102 become states
    // 100 and 101.
    b.state = b.handle - 1;
    // A line handle reports the place of its end point, P0 or P3.
    const int point = b.handle == 1 || b.handle == 101 ? 0
                      : b.handle == 2                  ? 1
                      : b.handle == 3                  ? 2
                      : b.handle == 4 || b.handle == 102 ? 3
                      : b.handle == 5                  ? 4
                      : b.handle == 6                  ? 5
                                                       : -1;
    if (point >= 0 && b.position)
      for (int k = 0; k < 3; ++k) b.position[k] = P[std::size_t(point)][std::size_t(k)];
    return kDeformerHandled;
  }
  if (b.phase != M::kTrackStep || !b.offset) return kDeformerHandled;
  // Added to the points as the last step left them, so the offset has to be the motion since that
  // step, not since the start of the drag.
  const V d(b.offset[0], b.offset[1], b.offset[2]);
  // States 0, 1, 4 and 100 work on P0, P1 and P4, the others on P3, P2 and P5. State 5, for
  // instance, turns P5 about P3.
  const bool start = b.state == 0 || b.state == 1 || b.state == 4 || b.state == 100;
  DeformPoint& e = P[start ? 0 : 3];
  DeformPoint& c = P[start ? 1 : 2];
  DeformPoint& r = P[start ? 4 : 5];
  switch (b.state) {
    case 0:
    case 3: MoveTangentEnd(e, c, r, d, true); break;
    case 1:
    case 2: MoveTangentEnd(e, c, r, d, false); break;
    case 4:
    case 5: TurnRoll(e, V(c) - V(e), r, d); break;
    case 100:
    case 101:
      // One offset for the three points leaves tangent and roll vector as they were, so nothing
      // has to be squared again.
      Move(e, d);
      Move(r, d);
      Move(c, d);
      break;
    default: break;
  }
  BezierRebuild(*b.deformer, b.region);
  // Storing needs a header with context and callback; the assignment below copies just that part
  // of the track block. The result is dropped, so a refused store does not end the drag.
  DeformerChannelsBlock store;
  static_cast<DeformerMessageHeader&>(store) = b;
  store.deformer = b.deformer;
  store.region = b.region;
  BezierStoreChannels(&store, *b.deformer);
  return kDeformerHandled;
}

// ---------------------------------------------------------------------------
// Bezier II: slots K0, R0, O0, I1, K1, R1, O1, ... Kn, Rn.

enum Role { kKnot = 0, kRoll = 1, kOut = 2, kIn = 3 };
// The three conversions belong together. Slot 7 has role 3 and knot (7 + 1) / 4 = 2, and SlotOf(2,
// kIn) is 4 * 2 - 1 = 7 again. An incoming control is stored before its knot, hence the + 1 and -
// 1. For knot 0 it would be slot -1, and the last knot's outgoing slot lies past the used ones, so
// drawing and picking test the knot number first.
int RoleOfSlot(int slot) { return slot % 4; }
int KnotOfSlot(int slot) { return (slot + 1) / 4; }
int SlotOf(int knot, Role role) { return role == kIn ? 4 * knot - 1 : 4 * knot + role; }

Bezier2Work* Bezier2WorkOf(DeformerRecord& r) {
  return r.work && r.workSize >= sizeof(Bezier2Work) ? reinterpret_cast<Bezier2Work*>(r.work.get()) : nullptr;
}

void Bezier2Rebuild(DeformerRecord& r, const DeformRegionRecord* region) {
  if (Bezier2Work* w = Bezier2WorkOf(r); w && region) Bezier2BuildLattice(r.settings, region->settings.box, *w);
}

// The item follows the role and the number the knot: slot 6 is the outgoing control of knot 1, so
// it gets item 13 with 1 added. kItem is in role order, which is why 10 comes last.
std::string Bezier2ChannelName(int slot) {
  // Items 10 to 13: incoming control, knot, roll handle, outgoing control.
  static constexpr int kItem[4] = {11, 12, 13, 10};
  FWStr<255> name;
  GetIndStringToFWString(name, kBezier2Names, kItem[RoleOfSlot(slot)]);
  return std::string(name.Data(), name.Length()) + std::to_string(KnotOfSlot(slot));
}

// Channels for slots first to last, each after the one before (the first
// after `previous`); results are not kept.
void Bezier2AddSlots(DeformerMessageHeader* block, DeformerRecord& r, Bezier2Work& w, int first, int last,
                     std::int32_t previous) {
  for (int j = first; j <= last; ++j) {
    AddChannel(block, r, Bezier2ChannelName(j), r.settings.bezier2.controls[std::size_t(j)], previous, &w.channels[j]);
    previous = w.channels[j];
  }
}

// The undo record is made before the removal, while the id is still there. Afterwards the id
// becomes 0, whatever the callback answered; 0 means no channel to the undo tests.
void Bezier2RemoveSlots(DeformerMessageHeader* block, Bezier2Work& w, int first, int last, bool withUndo) {
  for (int j = first; j <= last; ++j) {
    // An Undo brings the channel back with its keys.
    if (withUndo && w.channels[j]) DeformerRecordRemoval(block->context, w.channels[j], kRecordRemoved);
    DeformerServiceRequest q = Request(block);
    q.channel = &w.channels[j];
    Call(block, S::kRemoveChannel, q);
    w.channels[j] = 0;
  }
}

// Three segments give 14, slots 0 to 13.
int UsedSlots(const DeformerSettings& d) { return 4 * Bezier2SegmentCount(d) + 2; }

std::int32_t Bezier2Channels(Atlas::FourCC message, DeformerChannelsBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  DeformerRecord& r = *b.deformer;
  Bezier2Work* w = Bezier2WorkOf(r);
  if (!w) return kDeformerHandled;
  // Taken from the present segment count, so a change of count has to go through
  // BezierIIChangeSegmentChannels, or channels past the new end would be missed here.
  const int used = UsedSlots(r.settings);
  if (message == M::kRemoveChannels) {
    Bezier2RemoveSlots(&b, *w, 0, used - 1, false);
    return kDeformerHandled;
  }
  // Failures are passed over, and a failed get leaves its control as it was.
  for (int j = 0; j < used; ++j)
    PointChannel(&b, message == M::kStoreChannels ? S::kSetChannel : S::kGetChannel, &w->channels[j],
                 r.settings.bezier2.controls[std::size_t(j)]);
  if (message == M::kLoadChannels) {
    // The roll handles are squared before the lattice is built from them, as for Bezier.
    BezierIINormaliseRolls(r.settings.bezier2);
    Bezier2Rebuild(r, b.region);
  }
  return kDeformerHandled;
}

std::int32_t Bezier2Draw(DeformerDrawBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  const DeformerSettings& d = b.deformer->settings;
  const auto& P = d.bezier2.controls;
  const int n = Bezier2SegmentCount(d);
  // Without a usable count there is no curve: an end knot has no tangent.
  if (n == 0) return kDeformerHandled;
  const std::uint8_t options = d.bezier2.latticeFlags;
  const Handles h = DrawHandles(b);
  for (int i = 0; i <= n; ++i) {
    const DeformPoint& K = P[std::size_t(SlotOf(i, kKnot))];
    const DeformPoint& R = P[std::size_t(SlotOf(i, kRoll))];
    // Null marks the side where the curve ends. With one segment or more a knot has at least one
    // of the two, so the tangent below has a control to work from.
    const DeformPoint* in = i > 0 ? &P[std::size_t(SlotOf(i, kIn))] : nullptr;
    const DeformPoint* out = i < n ? &P[std::size_t(SlotOf(i, kOut))] : nullptr;
    // Both forms point along the curve, from incoming control to knot or from knot to outgoing
    // control. The circle is drawn whatever the options say.
    h.RollCircle(K, in ? V(K) - V(*in) : V(*out) - V(K), R);
    if (options & 4) {
      // An inner knot gets one line from control to control; at an end of the curve the knot
      // stands in for the missing one.
      h.Line(in ? *in : K, out ? *out : K);
      if (in) h.Knob(*in);
      if (out) h.Knob(*out);
    }
    if (options & 8) {
      h.Line(K, R);
      h.Knob(R);
    }
    if (options & 2) h.Knob(K);
  }
  return kDeformerHandled;
}

std::int32_t Bezier2Pick(DeformerPickBlock& b) {
  if (!b.deformer || !b.handle) return kDeformerHandled;
  const DeformerSettings& d = b.deformer->settings;
  const auto& P = d.bezier2.controls;
  const int n = Bezier2SegmentCount(d);
  if (n == 0) {
    *b.handle = 0;
    return kDeformerHandled;
  }
  const std::uint8_t options = d.bezier2.latticeFlags;
  const Handles h = PickHandles(b);
  std::int32_t answer = kDeformerHandled;
  auto test = [&](int i, Role role, std::int32_t handle) {
    *b.handle = handle;
    return Picked(h.Send(S::kPickKnob, P[std::size_t(SlotOf(i, role))], nullptr), &answer);
  };
  // The controls of a knot before its roll handle and the knot itself.
  for (int i = 0; i <= n; ++i) {
    // Handle numbers go by fours in the order knot, roll, incoming, outgoing: knot 2 has 9, 10, 11
    // and 12. Slots have outgoing at 2 and incoming at 3, so the two must not be mixed. Handles
    // hidden by the options are not tested and cannot be picked.
    if ((options & 4) && i > 0 && test(i, kIn, 4 * i + 3)) return answer;
    if ((options & 4) && i < n && test(i, kOut, 4 * i + 4)) return answer;
    if ((options & 8) && test(i, kRoll, 4 * i + 2)) return answer;
    if ((options & 2) && test(i, kKnot, 4 * i + 1)) return answer;
  }
  *b.handle = 0;
  return kDeformerHandled;
}

// Rounds down where plain division rounds towards zero: -1 / 4 is 0, but this gives -((1 + 3) / 4)
// = -1. Handle 0 therefore leads to knot -1 and not to the first knot. b must be positive.
int FloorDivide(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The moved control X of knot i, the opposite one Y (or none) kept in line
// with it through the knot at its own distance.
void Bezier2MoveControl(auto& P, int i, DeformPoint& x, DeformPoint* y, const V& d) {
  DeformPoint& K = P[std::size_t(SlotOf(i, kKnot))];
  DeformPoint& R = P[std::size_t(SlotOf(i, kRoll))];
  // The old tangent, its length and the roll vector are needed after the move, so they are taken
  // before it.
  const V t = V(x) - V(K);
  const double tx = Length(t);
  const V b = V(R) - V(K);
  const V k = Cross(t, b);
  const double length = Length(b);
  Move(x, d);
  Put(R, V(K) + SquareRoll(k, V(x) - V(K), b, length));
  // X on the knot leaves Y where it is rather than on the knot too; from
  // the knot, Y goes opposite X at its own distance.
  const V away = V(K) - V(x);
  if (!y || Length(away) == 0) return;
  // Scaling by the ratio of the distances keeps controls in line that were so before: with X 2 and
  // Y 4 from the knot, moving X outward by 1 moves Y by 2 the other way, to 6. When X began on the
  // knot there is no ratio, and the other branch applies.
  if (tx > 0) Move(*y, d * -(Length(V(*y) - V(K)) / tx));
  else Put(*y, V(K) + WithLength(away, Length(V(*y) - V(K))));
}

std::int32_t Bezier2Track(DeformerTrackBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  DeformerSettings& s = b.deformer->settings;
  auto& P = s.bezier2.controls;
  const int n = Bezier2SegmentCount(s);
  if (b.phase == M::kTrackStart) {
    // slot counts handles from 0 here and is no index into the controls. Handle 12 gives 11, so
    // knot 2 and role 3, the outgoing control, which SlotOf finds at 10.
    const int slot = b.handle - 1, knot = FloorDivide(slot, 4), role = slot % 4;
    if (n == 0 || knot > n) return kDeformerTrackedItself;
    b.state = slot;
    // Track roles: 0 knot, 1 roll, 2 incoming, 3 outgoing control.
    static constexpr Role kTracked[4] = {kKnot, kRoll, kIn, kOut};
    // Handle 0 has the remainder -1: no position is given, and the step code turns the same state
    // away.
    if (role >= 0 && b.position) {
      const DeformPoint& p = P[std::size_t(SlotOf(knot, kTracked[role]))];
      for (int k = 0; k < 3; ++k) b.position[k] = p[std::size_t(k)];
    }
    return kDeformerHandled;
  }
  if (b.phase != M::kTrackStep || !b.offset) return kDeformerHandled;
  const V d(b.offset[0], b.offset[1], b.offset[2]);
  const int i = FloorDivide(b.state, 4), role = b.state % 4;
  // The segment count is read afresh at each step, so the knot is checked against it again before
  // the points are indexed.
  if (n == 0 || i < 0 || i > n || role < 0) return kDeformerHandled;
  DeformPoint& K = P[std::size_t(SlotOf(i, kKnot))];
  DeformPoint& R = P[std::size_t(SlotOf(i, kRoll))];
  DeformPoint* in = i > 0 ? &P[std::size_t(SlotOf(i, kIn))] : nullptr;
  DeformPoint* out = i < n ? &P[std::size_t(SlotOf(i, kOut))] : nullptr;
  if (role == 0) {
    // A knot takes its roll handle and controls along, which keeps the tangent there as it was.
    // Missing controls are null and skipped.
    for (DeformPoint* p : {&K, &R, in, out})
      if (p) Move(*p, d);
  } else if (role == 1) {
    // The incoming control serves if there is one, else the outgoing. They point opposite ways,
    // which makes no difference to TurnRoll.
    TurnRoll(K, in ? V(*in) - V(K) : V(*out) - V(K), R, d);
  } else if (role == 2 && in) {
    Bezier2MoveControl(P, i, *in, out, d);
  } else if (role == 3 && out) {
    Bezier2MoveControl(P, i, *out, in, d);
  }
  // Storing channels does not build the lattice, unlike loading them, so it is done here.
  Bezier2Rebuild(*b.deformer, b.region);
  DeformerChannelsBlock store;
  static_cast<DeformerMessageHeader&>(store) = b;
  store.deformer = b.deformer;
  store.region = b.region;
  Bezier2Channels(M::kStoreChannels, store);
  return kDeformerHandled;
}

template <class Block>
Block* As(std::int32_t size, DeformerMessageHeader* block) {
  return DeformerBlockAs<Block>(size, block);
}

}  // namespace

// p.value is the length both roll handles are held to. A drag keeps a handle's present distance;
// this brings it back to the set one.
void BezierNormaliseRolls(BezierParameters& p) {
  auto& P = p.controls;
  NormaliseRoll(P[0], V(P[1]) - V(P[0]), P[4], p.value);
  NormaliseRoll(P[3], V(P[2]) - V(P[3]), P[5], p.value);
}

void BezierIINormaliseRolls(Bezier2Parameters& p) {
  DeformerSettings probe;
  // Bezier2SegmentCount takes whole settings, so a temporary one carries the count to it.
  probe.bezier2.segments = p.segments;
  const int n = Bezier2SegmentCount(probe);
  auto& P = p.controls;
  for (int i = 0; i <= n; ++i) {
    const DeformPoint& K = P[std::size_t(SlotOf(i, kKnot))];
    // The first knot has no incoming control and uses its outgoing one. NormaliseRoll gives the
    // same result for t and -t.
    const V t = i > 0 ? V(P[std::size_t(SlotOf(i, kIn))]) - V(K) : V(K) - V(P[std::size_t(SlotOf(i, kOut))]);
    NormaliseRoll(K, t, P[std::size_t(SlotOf(i, kRoll))], p.values[0]);
  }
}

// Going from 2 segments to 3 adds slots 10 to 13: the outgoing control of knot 2, then the
// incoming control, knot and roll handle of knot 3. Going back removes the same four, and slots 0
// to 9 keep their ids. New channels are made from the controls, so those need their places by
// then.
void BezierIIChangeSegmentChannels(DeformerMessageHeader* block, DeformerRecord& record, std::int32_t oldCount,
                                   std::int32_t newCount) {
  Bezier2Work* w = Bezier2WorkOf(record);
  if (!w || !block || oldCount == newCount) return;
  if (newCount < oldCount) {
    Bezier2RemoveSlots(block, *w, 4 * newCount + 2, 4 * oldCount + 1, true);
  } else {
    const int first = 4 * oldCount + 2, last = 4 * newCount + 1;
    // The slot before the first new one holds the old last knot's roll handle, and the new
    // channels follow its channel.
    Bezier2AddSlots(block, record, *w, first, last, w->channels[first - 1]);
    // An Undo takes the new channels away again.
    for (int j = first; j <= last; ++j)
      if (w->channels[j]) DeformerRecordRemoval(block->context, w->channels[j], kRecordCreated);
  }
}

namespace {

// What each lattice kind answers of the editing messages.
struct EditKind {
  std::int32_t (*options)(DeformerOptionsBlock& b);
  std::int32_t (*addChannels)(DeformerAddChannelsBlock& b);
  // 'DSCH', 'DGCH' and 'DRCH'; 3 for one the kind does not serve.
  std::int32_t (*channels)(Atlas::FourCC message, DeformerChannelsBlock& b);
  std::int32_t (*draw)(DeformerDrawBlock& b);
  std::int32_t (*pick)(DeformerPickBlock& b);
  std::int32_t (*track)(DeformerTrackBlock& b);
};

// A null from the cast is answered as handled without calling serve, so the functions can take
// their block by reference.
template <class Block>
std::int32_t Answer(std::int32_t size, DeformerMessageHeader* block, std::int32_t (*serve)(Block&)) {
  auto* b = As<Block>(size, block);
  return b ? serve(*b) : kDeformerHandled;
}

// The three channel messages share one function, which is why it is given the message as well.
std::int32_t Edit(const EditKind& kind, Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  if (message == M::kOptions) return Answer(size, block, kind.options);
  if (message == M::kAddChannels) return Answer(size, block, kind.addChannels);
  if (message == M::kStoreChannels || message == M::kLoadChannels || message == M::kRemoveChannels) {
    auto* b = As<DeformerChannelsBlock>(size, block);
    return b ? kind.channels(message, *b) : kDeformerHandled;
  }
  if (message == M::kDrawHandles) return Answer(size, block, kind.draw);
  if (message == M::kPickHandle) return Answer(size, block, kind.pick);
  if (message == M::kTrackHandle) return Answer(size, block, kind.track);
  // Handle returns this as its own answer, so a message that neither function serves comes back as
  // unknown.
  return kDeformerUnknownMessage;
}

std::int32_t BezierChannels(Atlas::FourCC message, DeformerChannelsBlock& b) {
  if (message == M::kRemoveChannels) return kDeformerUnknownMessage;
  if (!b.deformer) return kDeformerHandled;
  return message == M::kStoreChannels ? BezierStoreChannels(&b, *b.deformer) : BezierLoadChannels(b);
}

// Reports handled even when adding fails, unlike BezierAddChannels. Without a work block nothing
// is added, as the ids would have nowhere to go.
std::int32_t Bezier2AddChannels(DeformerAddChannelsBlock& b) {
  if (!b.deformer) return kDeformerHandled;
  if (Bezier2Work* w = Bezier2WorkOf(*b.deformer))
    Bezier2AddSlots(&b, *b.deformer, *w, 0, UsedSlots(b.deformer->settings) - 1, b.amountChannel);
  return kDeformerHandled;
}

// Bezier keeps its channel ids in the record and Bezier II in the work block, so the channel
// functions of the second do nothing without that block.
const EditKind kBezierEdit{RunBezierOptions, BezierAddChannels, BezierChannels, BezierDraw, BezierPick, BezierTrack};
const EditKind kBezier2Edit{RunBezierIIOptions, Bezier2AddChannels, Bezier2Channels,
                            Bezier2Draw,        Bezier2Pick,        Bezier2Track};

}  // namespace

std::int32_t BezierEditMessage(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  return Edit(kBezierEdit, message, size, block);
}

std::int32_t BezierIIEditMessage(Atlas::FourCC message, std::int32_t size, DeformerMessageHeader* block) {
  return Edit(kBezier2Edit, message, size, block);
}
