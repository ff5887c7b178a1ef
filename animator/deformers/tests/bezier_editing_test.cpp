// The Bezier and Bezier II control points as channels, handles and drags,
// through the kinds' messages and a service callback that records what the
// kinds ask of the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "animator/deformers/bezier_editing.h"
#include "animator/deformers/bezier_options_dialog.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_handle_messages.h"
#include "animator/deformers/deformer_kinds.h"
#include "animator/deformers/deformer_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/region_editing.h"
#include "animator/deformers/tests/deformers_test_support.h"
#include "animator/deformers/tests/kind_cases.h"
#include "animator/channels/channel.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/tests/deformer_records_fixture.h"
#include "animator/scene/element_access.h"
#include "animator/scene/undo_ring.h"
#include "framework/controls/check_box.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/headless/headless_window_system.h"
#include "renderer/DeformMgr/source/DeformLattices.h"

namespace {

using deformers_test::DeformersTest;
namespace M = DeformMessage;
namespace S = DeformService;

struct Request {
  std::string service;
  std::string name;
  DeformPoint value{};
  std::int32_t previous = 0, channel = 0;
};

// The host side of the kinds' services: channels by id with their values,
// and the handles drawn and picked.
struct Host {
  static Host* current;
  std::vector<Request> sent;
  std::map<std::int32_t, DeformPoint> channels;
  std::int32_t nextId = 500;
  std::int32_t failAdd = -1;     // the answer of this 'ACHN' (0 based) is 1
  bool failReads = false;
  std::vector<std::pair<DeformPoint, DeformPoint>> lines;
  std::vector<DeformPoint> knobs;
  // The answer to a pick of a knob (end null) or line.
  std::function<std::int32_t(const double*, const double*)> pick = [](const double*, const double*) { return 0; };

  std::int32_t Count(const std::string& service) const {
    std::int32_t n = 0;
    for (const Request& r : sent) n += r.service == service;
    return n;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Request& r : sent)
      if (r.service == "ACHN") out.push_back(r.name);
    return out;
  }

  static DeformPoint Point(const double* p) { return {p[0], p[1], p[2]}; }
  static std::int32_t Callback(Atlas::FourCC service, std::int32_t, DeformerServiceRequest* q) {
    Host& h = *current;
    Request r{Atlas::FourCCText(service), q->name};
    if (q->value) r.value = Point(static_cast<const double*>(q->value));
    if (q->previous) r.previous = *q->previous;
    if (q->channel) r.channel = *q->channel;
    const std::int32_t index = h.Count("ACHN");
    h.sent.push_back(r);
    if (service == S::kAddChannel) {
      if (index == h.failAdd) return 1;
      *q->result = h.nextId++;
      h.channels[*q->result] = r.value;
    } else if (service == S::kSetChannel) {
      h.channels[*q->channel] = r.value;
    } else if (service == S::kGetChannel) {
      if (h.failReads || !h.channels.count(*q->channel)) return 1;
      const DeformPoint& v = h.channels[*q->channel];
      std::copy(v.begin(), v.end(), static_cast<double*>(q->value));
    } else if (service == S::kRemoveChannel) {
      h.channels.erase(*q->channel);
    } else if (service == S::kDrawLine) {
      h.lines.push_back({Point(q->start), Point(q->end)});
    } else if (service == S::kDrawKnob) {
      h.knobs.push_back(Point(q->start));
    } else if (service == S::kPickKnob || service == S::kPickLine) {
      return h.pick(q->start, q->end);
    }
    return 0;
  }
};
Host* Host::current = nullptr;

double Distance(const DeformPoint& a, const DeformPoint& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
double Dot(const DeformPoint& a0, const DeformPoint& a1, const DeformPoint& b0, const DeformPoint& b1) {
  double s = 0;
  for (int k = 0; k < 3; ++k) s += (a1[k] - a0[k]) * (b1[k] - b0[k]);
  return s;
}

class BezierEditingTest : public DeformersTest {
 protected:
  void SetUp() override {
    DeformersTest::SetUp();
    Host::current = &host;
    region.settings.box.minimum = {0, 0, 0};
    region.settings.box.maximum = {12, 4, 2};
  }
  void TearDown() override {
    Host::current = nullptr;
    DeformersTest::TearDown();
  }

  DeformerHandler Handler() const { return kind == 9 ? DeformBezierHandler : DeformBezierIIHandler; }
  template <class Block>
  std::int32_t Send(Atlas::FourCC message, Block& b) {
    b.callback = Host::Callback;
    return Handler()(message, std::int32_t(sizeof b), &b);
  }
  // A new deformer of the kind on the box (axis X), its channels made.
  void Make(std::int32_t k) {
    kind = k;
    record.settings.kind = std::int16_t(k);
    const std::uint32_t size = k == 9 ? sizeof(BezierWork) : sizeof(Bezier2Work);
    record.work.reset(new std::uint8_t[size]());
    record.workSize = size;
    DeformerInitBlock init;
    init.deformer = &record;
    init.region = &region;
    init.isNew = 1;
    ASSERT_EQ(Send(M::kInitialise, init), 0);
    record.settings.id = 40;
    DeformerAddChannelsBlock add;
    add.deformer = &record;
    add.amountChannel = 41;
    result = Send(M::kAddChannels, add);
  }
  std::int32_t Pick(std::int32_t* handle) {
    DeformerPickBlock b;
    b.deformer = &record;
    b.region = &region;
    b.handle = handle;
    return Send(M::kPickHandle, b);
  }
  // One drag step of the handle by the offset; the answer of 'DTR1'.
  std::int32_t Drag(std::int32_t handle, DeformPoint offset, DeformPoint* start = nullptr) {
    DeformPoint position{}, step = offset;
    DeformerTrackBlock b;
    b.deformer = &record;
    b.region = &region;
    b.phase = M::kTrackStart;
    b.handle = handle;
    b.position = position.data();
    b.offset = step.data();
    if (std::int32_t answer = Send(M::kTrackHandle, b)) return answer;
    if (start) *start = position;
    b.phase = M::kTrackStep;
    EXPECT_EQ(Send(M::kTrackHandle, b), 0);
    b.phase = M::kTrackEnd;
    EXPECT_EQ(Send(M::kTrackHandle, b), 0);
    return 0;
  }
  std::int32_t Load() {
    DeformerChannelsBlock b;
    b.deformer = &record;
    b.region = &region;
    return Send(M::kLoadChannels, b);
  }
  std::array<DeformPoint, 6>& P() { return record.settings.bezier.controls; }
  std::array<DeformPoint, 20>& Q() { return record.settings.bezier2.controls; }
  BezierWork& Work() { return *reinterpret_cast<BezierWork*>(record.work.get()); }
  Bezier2Work& Work2() { return *reinterpret_cast<Bezier2Work*>(record.work.get()); }

  Host host;
  DeformerRecord record;
  DeformRegionRecord region;
  std::int32_t kind = 9;
  std::int32_t result = -1;
};

TEST_F(BezierEditingTest, BezierChannelsAreMadeStoredAndReadInTheirOrder) {
  Make(9);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(host.Names(), (std::vector<std::string>{"Start Point", "Start Control", "Start Roll", "End Point",
                                                    "End Control", "End Roll"}));
  // P0, P1, P4, P3, P2, P5, each after the one before, the first after the amount.
  const int order[6] = {0, 1, 4, 3, 2, 5};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host.sent[std::size_t(i)].value, P()[std::size_t(order[i])]);
    EXPECT_EQ(host.sent[std::size_t(i)].previous, i == 0 ? 41 : record.channels[i]);
    EXPECT_EQ(record.channels[1 + i], 500 + i);
  }
  // A channel read moves its point; P4 read off the perpendicular comes back
  // on it at the roll length, and the lattice follows.
  const double roll = record.settings.bezier.value;
  host.channels[record.channels[1]] = {0, 2, 3};       // P0 one unit along +z
  host.channels[record.channels[3]] = {1, 2 + roll, 1};  // P4 leaning along the axis
  const BezierWork before = Work();
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(P()[0], (DeformPoint{0, 2, 3}));
  EXPECT_NEAR(Distance(P()[0], P()[4]), roll, 1e-9);
  EXPECT_NEAR(Dot(P()[0], P()[1], P()[0], P()[4]), 0, 1e-9);
  EXPECT_TRUE(BezierLatticeCurrent(record.settings, Work()));
  EXPECT_NE(std::memcmp(before.lattice, Work().lattice, sizeof before.lattice), 0);
}

TEST_F(BezierEditingTest, FailingChannelRequestsEndTheSequenceOrKeepThePoint) {
  host.failAdd = 2;
  Make(9);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(host.Count("ACHN"), 3);
  EXPECT_EQ(record.channels[4], 0);
  // Every read failing: the points stay, the rolls are still normalised and
  // the lattice rebuilt.
  host.failReads = true;
  P()[4][0] += 1;
  const DeformPoint p0 = P()[0];
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(P()[0], p0);
  EXPECT_NEAR(P()[4][0], P()[0][0], 1e-9);
  EXPECT_NEAR(Distance(P()[0], P()[4]), record.settings.bezier.value, 1e-9);
  EXPECT_TRUE(BezierLatticeCurrent(record.settings, Work()));
}

TEST_F(BezierEditingTest, BezierPicksKnobsBeforeLinesAndDrawsBothEnds) {
  Make(9);
  std::int32_t handle = 0;
  // Over everything: P0's knob is tested first.
  host.pick = [](const double*, const double*) { return kDeformerHandleHit; };
  EXPECT_EQ(Pick(&handle), 0);
  EXPECT_EQ(handle, 1);
  const struct {
    const char* what;
    int point;  // the knob hit, or -1 for the start line, -2 the end line
    std::int32_t handle;
  } cases[] = {{"P1", 1, 2}, {"P2", 2, 3}, {"P3", 3, 4}, {"P4", 4, 5}, {"P5", 5, 6},
               {"start tangent", -1, 101}, {"end tangent", -2, 102}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.pick = [&](const double* start, const double* end) {
      if (c.point >= 0) return !end && Host::Point(start) == P()[std::size_t(c.point)] ? kDeformerHandleHit : 0;
      return end && Host::Point(start) == P()[c.point == -1 ? 0 : 3] ? kDeformerHandleHit : 0;
    };
    handle = 0;
    EXPECT_EQ(Pick(&handle), 0);
    EXPECT_EQ(handle, c.handle);
  }
  host.pick = [](const double*, const double*) { return 0; };
  EXPECT_EQ(Pick(&handle), 0);
  EXPECT_EQ(handle, 0);
  // A failing pick request ends the search with its answer.
  host.pick = [](const double*, const double*) { return 4; };
  EXPECT_EQ(Pick(&handle), 4);

  DeformerDrawBlock draw;
  draw.deformer = &record;
  draw.region = &region;
  EXPECT_EQ(Send(M::kDrawHandles, draw), 0);
  // Per end: tangent, roll line and ten circle segments; three knobs.
  EXPECT_EQ(host.lines.size(), 24u);
  EXPECT_EQ(host.knobs, (std::vector<DeformPoint>{P()[0], P()[1], P()[4], P()[3], P()[2], P()[5]}));
  // The circle closes on its start, half the roll handle out from P0.
  EXPECT_NEAR(Distance(host.lines[2].first, host.lines[11].second), 0, 1e-9);
  EXPECT_NEAR(Distance(host.lines[2].first, P()[0]), record.settings.bezier.value * 0.5, 1e-9);
}

TEST_F(BezierEditingTest, BezierDragsKeepTheRollHandlesSquareAndStoreTheChannels) {
  Make(9);
  const double roll = record.settings.bezier.value;
  const auto original = P();

  DeformPoint start{};
  ASSERT_EQ(Drag(1, {0, 0, 1}, &start), 0);
  EXPECT_EQ(start, original[0]);
  EXPECT_EQ(P()[0], (DeformPoint{original[0][0], original[0][1], original[0][2] + 1}));
  EXPECT_NEAR(Distance(P()[0], P()[4]), roll, 1e-9);
  EXPECT_NEAR(Dot(P()[0], P()[1], P()[0], P()[4]), 0, 1e-9);
  EXPECT_GT(P()[4][1], P()[0][1]) << "on the +Y side";
  // Every point's channel holds the point after the step.
  const int order[6] = {0, 1, 4, 3, 2, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(host.channels[record.channels[1 + i]], P()[std::size_t(order[i])]);

  P() = original;
  ASSERT_EQ(Drag(5, {1, 0, 0}), 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(P()[4][k], original[4][k], 1e-12) << "along the tangent";

  // The start tangent line carries P0, P1 and P4 and the lattice's first
  // two layers; the end stays.
  P() = original;
  const BezierWork before = Work();
  ASSERT_EQ(Drag(101, {0, 1, 0}), 0);
  for (int i : {0, 1, 4}) EXPECT_EQ(P()[std::size_t(i)][1], original[std::size_t(i)][1] + 1) << i;
  for (int i : {2, 3, 5}) EXPECT_EQ(P()[std::size_t(i)], original[std::size_t(i)]) << i;
  int moved = 0;
  for (int i = 0; i < 16; ++i) {
    const double dy = Work().lattice[i][1] - before.lattice[i][1];
    if (std::fabs(dy) < 1e-12) continue;
    ++moved;
    EXPECT_NEAR(dy, 1 / Work().extent[1], 1e-9) << i;
  }
  EXPECT_EQ(moved, 8);

  // No handle: the kind answers 9 and nothing moves.
  const auto now = P();
  EXPECT_EQ(Drag(0, {1, 1, 1}), kDeformerTrackedItself);
  EXPECT_EQ(P(), now);
}

TEST_F(BezierEditingTest, BezierIIChannelsFollowTheUsedSlotsAndTheSegmentCount) {
  Make(10);
  // Four segments: 18 slots, named by role and knot.
  ASSERT_EQ(host.Count("ACHN"), 18);
  const std::vector<std::string> names = host.Names();
  EXPECT_EQ(names[0], "Knot 0");
  EXPECT_EQ(names[1], "Roll 0");
  EXPECT_EQ(names[2], "Out Control 0");
  EXPECT_EQ(names[3], "In Control 1");
  EXPECT_EQ(names[17], "Roll 4");
  for (int j = 0; j < 18; ++j) EXPECT_EQ(Work2().channels[j], 500 + j);

  // Down to 2: slots 10 to 17 lose their channels, 0 to 9 keep theirs.
  host.sent.clear();
  record.settings.bezier2.segments = 2;
  BezierIIChangeSegmentChannels(nullptr, record, 4, 2);  // no callback block: nothing
  EXPECT_TRUE(host.sent.empty());
  DeformerMessageHeader header;
  header.callback = Host::Callback;
  BezierIIChangeSegmentChannels(&header, record, 4, 2);
  std::vector<std::int32_t> removed;
  for (const Request& r : host.sent) removed.push_back(r.service == "DCHN" ? r.channel : -1);
  EXPECT_EQ(removed, (std::vector<std::int32_t>{510, 511, 512, 513, 514, 515, 516, 517}));
  for (int j = 0; j < 10; ++j) EXPECT_EQ(Work2().channels[j], 500 + j);
  for (int j = 10; j < 18; ++j) EXPECT_EQ(Work2().channels[j], 0);

  // Up to 3: O2, I3, K3, R3 are made after slot 9's channel.
  host.sent.clear();
  record.settings.bezier2.segments = 3;
  BezierIIChangeSegmentChannels(&header, record, 2, 3);
  EXPECT_EQ(host.Names(), (std::vector<std::string>{"Out Control 2", "In Control 3", "Knot 3", "Roll 3"}));
  EXPECT_EQ(host.sent[0].previous, 509);
  for (int j = 10; j < 14; ++j) EXPECT_EQ(host.sent[std::size_t(j - 10)].value, Q()[std::size_t(j)]);

  // 'DRCH' removes every used slot's channel.
  host.sent.clear();
  DeformerChannelsBlock remove;
  remove.deformer = &record;
  EXPECT_EQ(Send(M::kRemoveChannels, remove), 0);
  EXPECT_EQ(host.Count("DCHN"), 14);
}

TEST_F(BezierEditingTest, BezierIIHandlesAreGatedByTheOptions) {
  Make(10);
  ASSERT_EQ(record.settings.bezier2.latticeFlags, 7);
  DeformerDrawBlock draw;
  draw.deformer = &record;
  draw.region = &region;
  EXPECT_EQ(Send(M::kDrawHandles, draw), 0);
  // Five roll circles and four tangent lines through the inner knots plus the
  // two end ones; no roll knob or line.
  EXPECT_EQ(host.lines.size(), 5u * 10u + 5u);
  EXPECT_EQ(host.knobs.size(), 8u + 5u);
  for (const DeformPoint& k : host.knobs)
    for (int i = 0; i <= 4; ++i) EXPECT_NE(k, Q()[std::size_t(4 * i + 1)]) << "roll " << i;

  std::int32_t handle = 0;
  host.pick = [](const double*, const double*) { return kDeformerHandleHit; };
  EXPECT_EQ(Pick(&handle), 0);
  EXPECT_EQ(handle, 4) << "O0 before K0";
  host.pick = [&](const double* p, const double*) {
    return Host::Point(p) == Q()[9] ? kDeformerHandleHit : 0;  // R2
  };
  EXPECT_EQ(Pick(&handle), 0);
  EXPECT_EQ(handle, 0) << "roll handles are not pickable";
  record.settings.bezier2.latticeFlags = 8;
  EXPECT_EQ(Pick(&handle), 0);
  EXPECT_EQ(handle, 10);
}

TEST_F(BezierEditingTest, BezierIIDragsKeepTheCurveSmoothThroughItsKnots) {
  Make(10);
  const auto original = Q();
  auto smoothAt = [&](int i) {
    const DeformPoint &K = Q()[std::size_t(4 * i)], &I = Q()[std::size_t(4 * i - 1)], &O = Q()[std::size_t(4 * i + 2)];
    // I - K and O - K opposite along one line.
    const double d = Dot(K, I, K, O);
    return std::fabs(d + Distance(K, I) * Distance(K, O)) < 1e-9;
  };
  // I2 (handle 11) up by one: O2 down by the ratio of their distances (1).
  ASSERT_EQ(Drag(11, {0, 1, 0}), 0);
  EXPECT_EQ(Q()[7][1], original[7][1] + 1);
  EXPECT_NEAR(Q()[10][1], original[10][1] - 1, 1e-12);
  EXPECT_TRUE(smoothAt(2));
  EXPECT_NEAR(Distance(Q()[8], Q()[9]), Distance(original[8], original[9]), 1e-12);
  EXPECT_NEAR(Dot(Q()[8], Q()[7], Q()[8], Q()[9]), 0, 1e-9);
  // The channels hold the moved points.
  EXPECT_EQ(host.channels[Work2().channels[10]], Q()[10]);

  // O0 at the first knot moves no other control.
  Q() = original;
  ASSERT_EQ(Drag(4, {0, 0, 1}), 0);
  for (int j : {3, 6, 7, 10}) EXPECT_EQ(Q()[std::size_t(j)], original[std::size_t(j)]) << j;

  // A knot carries its handles: both segments stay tangent there.
  Q() = original;
  ASSERT_EQ(Drag(9, {0.5, 1, -1}), 0);
  for (int j : {7, 8, 9, 10}) EXPECT_EQ(Q()[std::size_t(j)][1], original[std::size_t(j)][1] + 1) << j;
  EXPECT_TRUE(smoothAt(2));

  // A handle past the last knot: 9.
  EXPECT_EQ(Drag(4 * 5 + 1, {1, 0, 0}), kDeformerTrackedItself);
}

// A control dragged onto its end point leaves no tangent for a moment: the
// roll handle keeps its place and distance, and comes square again once
// the control moves off.
TEST_F(BezierEditingTest, AControlDraggedOntoItsEndKeepsTheRollHandle) {
  Make(9);
  const double roll = record.settings.bezier.value;
  const auto original = P();
  const DeformPoint onto{original[0][0] - original[1][0], original[0][1] - original[1][1],
                         original[0][2] - original[1][2]};
  ASSERT_EQ(Drag(2, onto), 0);
  EXPECT_EQ(P()[1], P()[0]);
  EXPECT_NEAR(Distance(P()[0], P()[4]), roll, 1e-9);
  ASSERT_EQ(Drag(2, {-onto[0], -onto[1] + 0.5, -onto[2]}), 0);
  EXPECT_NEAR(Distance(P()[0], P()[4]), roll, 1e-9);
  EXPECT_NEAR(Dot(P()[0], P()[1], P()[0], P()[4]), 0, 1e-9);

  Make(10);
  const auto q = Q();
  const double roll2 = Distance(q[0], q[1]);
  // O0 (handle 4) onto K0, then off it again.
  const DeformPoint onto2{q[0][0] - q[2][0], q[0][1] - q[2][1], q[0][2] - q[2][2]};
  ASSERT_EQ(Drag(4, onto2), 0);
  EXPECT_NEAR(Distance(Q()[0], Q()[1]), roll2, 1e-9);
  ASSERT_EQ(Drag(4, {-onto2[0], -onto2[1] + 0.5, -onto2[2]}), 0);
  EXPECT_NEAR(Distance(Q()[0], Q()[1]), roll2, 1e-9);
  EXPECT_NEAR(Dot(Q()[0], Q()[2], Q()[0], Q()[1]), 0, 1e-9);

  // O1 (handle 8) onto K1 and off: I1 stays finite, opposite it.
  const auto inner = Q();
  const DeformPoint onto3{inner[4][0] - inner[6][0], inner[4][1] - inner[6][1], inner[4][2] - inner[6][2]};
  ASSERT_EQ(Drag(8, onto3), 0);
  ASSERT_EQ(Drag(8, {-onto3[0], -onto3[1] + 0.5, -onto3[2]}), 0);
  for (int j : {3, 5, 6})
    for (double v : Q()[std::size_t(j)]) EXPECT_TRUE(std::isfinite(v)) << j;
  EXPECT_NEAR(Dot(Q()[4], Q()[3], Q()[4], Q()[6]), -Distance(Q()[4], Q()[3]) * Distance(Q()[4], Q()[6]), 1e-9);
  EXPECT_NEAR(Distance(Q()[4], Q()[3]), Distance(inner[4], inner[3]), 1e-9);
}

// A segment count outside 1 to 4 (a record from elsewhere) builds nothing:
// no handle is drawn, picked or dragged, and no point moves.
TEST_F(BezierEditingTest, BezierIIWithoutAUsableSegmentCountOffersNoHandles) {
  Make(10);
  for (std::uint8_t segments : {std::uint8_t(0), std::uint8_t(5), std::uint8_t(255)}) {
    SCOPED_TRACE(int(segments));
    record.settings.bezier2.segments = segments;
    record.settings.bezier2.latticeFlags = 2 | 4 | 8;
    const auto before = Q();
    host.lines.clear();
    host.knobs.clear();
    DeformerDrawBlock draw;
    draw.deformer = &record;
    draw.region = &region;
    EXPECT_EQ(Send(M::kDrawHandles, draw), 0);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(host.knobs.empty());
    std::int32_t handle = -1;
    host.pick = [](const double*, const double*) { return kDeformerHandleHit; };
    EXPECT_EQ(Pick(&handle), 0);
    EXPECT_EQ(handle, 0);
    for (std::int32_t h = 1; h <= 4; ++h) EXPECT_EQ(Drag(h, {0, 1, 0}), kDeformerTrackedItself) << h;
    EXPECT_EQ(Q(), before);
  }
}

// ---------------------------------------------------------------------------
// The options dialogs on the headless backend.

class BezierDialogTest : public BezierEditingTest {
 protected:
  void Press(std::uint16_t key) {
    ws->InjectKeyDown(key);
    ws->InjectKeyUp(key);
  }
  template <class Dialog>
  void Build(Dialog& dialog, DeformerRecord& edited) {
    ASSERT_TRUE(dialog.Build(Dialog::kLayout));
    edited.settings = record.settings;
    dialog.SetRegion(&region);
    dialog.Setup(edited);
  }
  static void Type(FWWindow& w, std::int32_t item, const char* text) {
    FWSetEditTextString(&w, item, FWStr<63>(text), nullptr);
  }
};

TEST_F(BezierDialogTest, BezierShowsThePointsAndOKSquaresATypedRollHandle) {
  Make(9);
  DeformerRecord edited;
  const double roll = record.settings.bezier.value;
  {
    DeformFWModalBezier dialog;
    Build(dialog, edited);
    EXPECT_FLOAT_EQ(FWGetEditTextFloat(&dialog, 9), float(P()[3][0])) << "P3's x";
    EXPECT_FLOAT_EQ(FWGetEditTextFloat(&dialog, 19), float(P()[4][1])) << "P4's y";
    // P4 typed one unit along the axis: after OK it is square to P1 - P0
    // again, at the roll length.
    Type(dialog, 18, "1");
    Type(dialog, 5, "abc");  // refused: P0's x stays
    FWSetCheckBoxValue(&dialog, DeformFWModalBezier::kFollowBox, true, nullptr);
    Press(FWKey::kReturn);
    ASSERT_EQ(dialog.RunModal(), 1);
  }
  const auto& E = edited.settings.bezier.controls;
  EXPECT_EQ(E[0], P()[0]);
  EXPECT_NEAR(Distance(E[0], E[4]), roll, 1e-9);
  EXPECT_NEAR(Dot(E[0], E[1], E[0], E[4]), 0, 1e-9);
  EXPECT_EQ(edited.settings.bezier.followAnchor, 1);

  // The reset places the points on the box; Cancel drops it with the rest.
  P()[1][1] += 2;
  const auto moved = P();
  {
    DeformerRecord again;
    DeformFWModalBezier second;
    Build(second, again);
    second.DoControl(second.ViewMngr().FindViewById(DeformFWModalBezier::kResetButton));
    EXPECT_FLOAT_EQ(FWGetEditTextFloat(&second, 15), 2) << "P1's y back on the axis";
    Press(FWKey::kEscape);
    EXPECT_EQ(second.RunModal(), 0);
  }
  EXPECT_EQ(P(), moved);

  // Through 'DINT': OK rebuilds the lattice from the points.
  DeformerOptionsBlock b;
  b.deformer = &record;
  b.region = &region;
  Press(FWKey::kReturn);
  EXPECT_EQ(Send(M::kOptions, b), 0);
  EXPECT_EQ(b.changed, 1);
  EXPECT_TRUE(BezierLatticeCurrent(record.settings, Work()));
}

TEST_F(BezierDialogTest, BezierIIShowsItsOptionsAndANewSegmentCountPlacesPointsAndChannels) {
  Make(10);
  DeformerRecord edited;
  bool reset = true;
  {
    DeformFWModalBezierII dialog;
    Build(dialog, edited);
    EXPECT_EQ(FWGetPopupValue(&dialog, DeformFWModalBezierII::kSegmentPopup), 3);
    EXPECT_TRUE(FWGetCheckBoxValue(&dialog, 4));
    EXPECT_TRUE(FWGetCheckBoxValue(&dialog, 5));
    EXPECT_FALSE(FWGetCheckBoxValue(&dialog, 6));
    EXPECT_EQ(dialog.choice(), 0);
    dialog.DoControl(dialog.ViewMngr().FindViewById(DeformFWModalBezierII::kSquarePicture));
    EXPECT_EQ(dialog.choice(), 1);
    FWSetPopupValue(&dialog, DeformFWModalBezierII::kSegmentPopup, 1, nullptr);
    FWSetCheckBoxValue(&dialog, 6, true, nullptr);
    Press(FWKey::kReturn);
    ASSERT_EQ(dialog.RunModal(), 1);
    reset = dialog.resetRequested();
  }
  EXPECT_EQ(edited.settings.bezier2.segments, 2);
  EXPECT_EQ(edited.settings.bezier2.latticeFlags, 2 | 4 | 8) << "square layers: bit 0 clear";

  // What OK leads to: the points placed for two segments, the channels of
  // slots 10 to 17 removed, those of 0 to 9 kept.
  const DeformerSettings before = record.settings;
  record.settings = edited.settings;
  host.sent.clear();
  DeformerOptionsBlock b;
  b.callback = Host::Callback;
  b.deformer = &record;
  b.region = &region;
  EXPECT_FALSE(reset);
  BezierIIOptionsAccepted(b, before, reset);
  EXPECT_EQ(Q()[8], (DeformPoint{12, 2, 1})) << "K2 at the box's end";
  EXPECT_EQ(host.Count("DCHN"), 8);
  for (int j = 0; j < 10; ++j) EXPECT_EQ(Work2().channels[j], 500 + j);
  EXPECT_TRUE(Bezier2LatticeCurrent(record.settings, Work2()));

  // A reset and then Cancel change nothing.
  const DeformerSettings now = record.settings;
  {
    DeformerRecord again;
    DeformFWModalBezierII second;
    Build(second, again);
    second.DoControl(second.ViewMngr().FindViewById(DeformFWModalBezierII::kResetButton));
    EXPECT_TRUE(second.resetRequested());
    Press(FWKey::kEscape);
    EXPECT_EQ(second.RunModal(), 0);
  }
  EXPECT_EQ(deformers_test::SettingsBytes(record.settings), deformers_test::SettingsBytes(now));
}

// Through the deformers' own service callback, 'DCHN' reaches the element
// side as a channel removal.
TEST_F(DeformersTest, BezierIISegmentChannelsAreRegisteredAndRemovedOnTheElement) {
  DeformerContext* c = NewContext();
  DeformRegion* r = DeformRegionCreate(c, nullptr, "R", {}, {}, {0, 0, 0}, {12, 4, 2}, false);
  DeformerNode* n = DeformerNodeAdd(c, r, nullptr, 10, false);
  ASSERT_NE(n, nullptr);
  n->record.settings.bezier2.segments = 3;
  element.sent.clear();
  DeformerRemoveChannels(c, n);  // its folder goes; made again for 3 segments below
  ASSERT_EQ(DeformerInit(c, n, r, false), 0);
  element.sent.clear();
  DeformerCreateChannels(c, r, n, "Amount");
  // The amount, then 3 × 4 + 2 point channels.
  EXPECT_EQ(element.Count("ADCH"), 1 + 14);
  const auto* work = reinterpret_cast<const Bezier2Work*>(n->record.work.get());
  std::vector<std::int32_t> kept(work->channels, work->channels + 10), dropped(work->channels + 10, work->channels + 14);
  element.sent.clear();
  n->record.settings.bezier2.segments = 2;
  DeformerMessageHeader header;
  header.callback = DeformerContextCallback;
  header.context = c;
  BezierIIChangeSegmentChannels(&header, n->record, 3, 2);
  std::vector<std::int32_t> removed;
  for (const auto& s : element.sent)
    if (s.code == "RDCH") removed.push_back(s.id);
  EXPECT_EQ(removed, dropped);
  EXPECT_EQ(std::vector<std::int32_t>(work->channels, work->channels + 10), kept);
}

// On a real group: a new segment count's channels come and go with the
// options step, and one Undo gives the old ones back with the old count.
class BezierIIUndoTest : public deformers_test::DeformerRecordsTest {
 protected:
  void SetUp() override {
    DeformerRecordsTest::SetUp();
    group_ = WithContext(kKindGroup);
  }
  DeformerContext* Context() const { return Element_GetDeformerData(group_); }
  std::vector<std::int32_t> PointChannels() const {
    const DeformerNode* n = Context()->firstRegion->firstDeformer;
    const auto* w = reinterpret_cast<const Bezier2Work*>(n->record.work.get());
    std::vector<std::int32_t> out;
    for (int j = 0; j < 4 * n->record.settings.bezier2.segments + 2; ++j) {
      EXPECT_NE(Channel_FindById(Element_GetChannels(group_), w->channels[j]), nullptr) << "slot " << j;
      out.push_back(w->channels[j]);
    }
    return out;
  }
  std::int32_t ChannelCount() const {
    std::int32_t n = 0;
    for (Channel* c = Element_GetChannels(group_); c; c = Channel_Next(c)) ++n;
    return n;
  }
  // The dialog's OK with the new count, inside the options step.
  void SetSegments(int count) {
    DeformerContext* c = Context();
    DeformRegion* r = c->firstRegion;
    DeformerNode* n = r->firstDeformer;
    DeformerNotifyChannelUpdate(c, DeformRequest::kOpenUndo);
    DeformerNotifyChannelUpdate(c, DeformRequest::kRecordUndo);
    const DeformerSettings before = n->record.settings;
    n->record.settings.bezier2.segments = std::uint8_t(count);
    DeformerOptionsBlock b;
    b.callback = DeformerContextCallback;
    b.context = c;
    b.deformer = &n->record;
    b.region = &r->record;
    BezierIIOptionsAccepted(b, before, false);
    DeformerNotifyChannelUpdate(c, DeformRequest::kCloseUndo);
  }
  Element* group_ = nullptr;
};

TEST_F(BezierIIUndoTest, ASegmentCountChangeIsUndoneWithItsChannels) {
  DeformRegion* r = DeformRegionCreate(Context(), nullptr, "R", {}, {}, {0, 0, 0}, {12, 4, 2}, false);
  ASSERT_NE(DeformerNodeSetKind(Context(), r, r->firstDeformer, 10), 3);
  Drain();
  const std::vector<std::int32_t> four = PointChannels();
  ASSERT_EQ(four.size(), 18u);
  const std::int32_t all = ChannelCount();
  for (int count : {2, 3}) {
    SCOPED_TRACE(count);
    SetSegments(count);
    EXPECT_EQ(PointChannels().size(), std::size_t(4 * count + 2));
    EXPECT_EQ(ChannelCount(), all - 4 * (4 - count));
    Undo_PerformStep();
    Drain();
    EXPECT_EQ(Context()->firstRegion->firstDeformer->record.settings.bezier2.segments, 4);
    EXPECT_EQ(PointChannels(), four);
    EXPECT_EQ(ChannelCount(), all);
  }
}

}  // namespace
