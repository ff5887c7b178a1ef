// A group's strength map entries and the strength brush's painting.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

#include "animator/groups/group_map_entries.h"
#include "animator/groups/group_plugin_slot.h"
#include "animator/groups/strength_brush.h"
#include "animator/groups/strength_paint.h"
#include "animator/groups/strength_tools.h"
#include "animator/groups/tests/strength_fixture.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/headless/headless_window_system.h"
#include "framework/platform_utilities.h"

namespace {

// A plain entry starts as kind 0, enabled, with value 1 and no bytes. These entries are created
// directly, not through the fixture's Map(), so the test frees them itself by way of the list.
TEST(GroupMapEntries, NewEntriesAndTheirFields) {
  StrengthGroup group;
  GroupMapEntry* entry = NewGroupMapEntry(&group.g);
  EXPECT_EQ(entry->owner, &group.g);
  EXPECT_EQ(GroupMapEntryKind(entry), 0);
  EXPECT_TRUE(GroupMapEntryIsEnabled(entry));
  EXPECT_EQ(entry->value, 1);
  EXPECT_EQ(GroupMapEntryCount(entry), 0);
  EXPECT_EQ(GroupMapEntryBytes(entry), nullptr);
  GroupMapEntrySetEnabled(entry, false);
  EXPECT_FALSE(GroupMapEntryIsEnabled(entry));
  GroupMapEntrySetColour(entry, 0x01020304u);
  GroupMapEntrySetName(entry, FWStr<31>("Left arm"));

  GroupMapEntry* map = NewStrengthMap(&group.g, FWStr<31>("Brow"), 0xFF0000u, 7, 3);
  EXPECT_EQ(GroupMapEntryKind(map), 1);
  EXPECT_EQ(GroupMapEntryCount(map), 3);
  EXPECT_EQ(GroupMapEntryGetColour(map), 0xFF0000u);
  FWStr<255> name;
  GroupMapEntryGetName(map, name);
  EXPECT_STREQ(name.CString(), "Brow");
  GroupMapEntryMarkDirty(map);
  EXPECT_FALSE(map->changed) << "only image maps become dirty";
  GroupMapEntrySetMapRecord(map, nullptr);
  EXPECT_EQ(GroupMapEntryKind(map), 1) << "without a record a map is a strength map";

  // Copies keep every field, flags included, for the new owner.
  Atlas::ObjectNode* list = ListAppend(ListAppend(nullptr, entry), map);
  StrengthGroup other;
  Atlas::ObjectNode* copy = CopyGroupMapList(list, &other.g);
  // The copy keeps the list order, so the disabled plain entry comes first and the strength map
  // second.
  auto* first = static_cast<GroupMapEntry*>(copy);
  auto* second = static_cast<GroupMapEntry*>(Atlas::ObjectNodeNext(copy));
  EXPECT_EQ(first->owner, &other.g);
  EXPECT_FALSE(GroupMapEntryIsEnabled(first));
  EXPECT_EQ(first->colour, 0x01020304u);
  EXPECT_STREQ(first->name.CString(), "Left arm");
  EXPECT_EQ(second->value, 7);
  EXPECT_EQ(second->data.size(), 3u);
  // Copy and source are freed separately; neither list may share entries with the other.
  FreeGroupMapEntryList(copy);
  FreeGroupMapEntryList(list);

  // Null entries answer nothing.
  EXPECT_EQ(GroupMapEntryKind(nullptr), 0);
  EXPECT_EQ(GroupMapEntryCount(nullptr), 0);
  // Nothing to compare: returning without touching the null entry is the whole check.
  GroupMapEntryFill(nullptr, 1);
  GroupMapEntryInvert(nullptr);
}

TEST(GroupMapEntries, FillInvertAndResize) {
  StrengthGroup group;
  GroupMapEntry* map = group.Map({1, 2, 3, 4});
  struct Case {
    float v;
    std::uint8_t byte;
  };
  // The fraction is limited to 0..1, multiplied by 255 and cut off, not rounded: 0.5 gives 127.5
  // and is stored as 127.
  for (const Case& c : {Case{1.5f, 255}, Case{-0.2f, 0}, Case{0.5f, 127}, Case{1.0f, 255}, Case{0.0f, 0}}) {
    GroupMapEntryFill(map, c.v);
    EXPECT_EQ(map->data, std::vector<std::uint8_t>(4, c.byte)) << c.v;
  }
  map->data = {1, 2, 3, 4};
  // Each byte becomes 255 minus itself, 1 turning into 254.
  GroupMapEntryInvert(map);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{254, 253, 252, 251}));
  // Growing keeps the old bytes and appends 255, full strength; shrinking drops bytes from the
  // end.
  GroupMapEntryResize(map, 6);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{254, 253, 252, 251, 255, 255}));
  GroupMapEntryResize(map, 2);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{254, 253}));
}

// As the cases show, mode 0 refuses values outside 0..1 and leaves them alone, 1 clamps, 2 repeats
// and 3 mirrors, so 1.25 becomes 0.25 under 2 but 0.75 under 3. An unlisted mode such as 9 accepts
// the value unchanged. Infinity and NaN are refused in the modes tried.
TEST(WrapTextureCoordinate, ModesBringValuesIntoRange) {
  struct Case {
    float in;
    std::int32_t mode;
    bool ok;
    float out;
  };
  const Case cases[] = {{0.25f, 0, true, 0.25f},  {1.5f, 0, false, 1.5f},  {-0.5f, 1, true, 0},
                        {1.5f, 1, true, 1},       {1.25f, 2, true, 0.25f}, {-0.25f, 2, true, 0.75f},
                        {1.25f, 3, true, 0.75f},  {-0.25f, 3, true, 0.25f}, {2.25f, 3, true, 0.25f},
                        {-1.25f, 3, true, 0.75f}, {7.5f, 9, true, 7.5f},    {INFINITY, 2, false, INFINITY},
                        {NAN, 1, false, 0}};
  for (const Case& c : cases) {
    float v = c.in;
    EXPECT_EQ(WrapTextureCoordinate(&v, c.mode), c.ok) << c.in << " mode " << c.mode;
    // NaN equals nothing, itself included, so the value left after a refused NaN is not compared.
    if (c.ok || !std::isnan(c.in)) {
      EXPECT_FLOAT_EQ(v, c.out) << c.in << " mode " << c.mode;
    }
  }
}

TEST(StrengthBrush, SegmentDistance) {
  float d = -1;
  // Points handed in as floats are (h, v), the reverse of FWPoint's argument order. All distances
  // are squared: 3 * 3 + 4 * 4 = 25, accepted with limit 25 and refused with 24.
  const float p[2] = {3, 4};
  EXPECT_TRUE(SegmentDistanceSquared(p, FWPoint(0, 0), FWPoint(0, 0), 25, &d));
  EXPECT_EQ(d, 25) << "a point segment: the distance to it, the limit included";
  EXPECT_FALSE(SegmentDistanceSquared(p, FWPoint(0, 0), FWPoint(0, 0), 24, &d));
  // FWPoint takes (v, h): a horizontal segment from h = 0 to h = 10.
  EXPECT_TRUE(SegmentDistanceSquared(p, FWPoint(0, 0), FWPoint(0, 10), 100, &d));
  EXPECT_FLOAT_EQ(d, 16);
  // The nearest point is clamped to the segment's end at h = 10, leaving 3 across and 4 down, so
  // 25 again. The unbounded line would give 16.
  const float beyond[2] = {13, 4};
  EXPECT_TRUE(SegmentDistanceSquared(beyond, FWPoint(0, 0), FWPoint(0, 10), 100, &d));
  EXPECT_FLOAT_EQ(d, 25) << "past the end: the distance to the end";
  const float before[2] = {-3, -4};
  EXPECT_TRUE(SegmentDistanceSquared(before, FWPoint(0, 0), FWPoint(0, 10), 100, &d));
  EXPECT_FLOAT_EQ(d, 25);
}

// Vertices seen straight from above: window pixels are x and y.
bool TopView(const float position[3], const float* normal, float window[2]) {
  // A null normal culls nothing, so meshes without normals are painted whichever way they face.
  if (normal && normal[2] < 0) return false;  // facing away
  window[0] = position[0];
  window[1] = position[1];
  return true;
}

TEST(StrengthBrush, PaintsWithinTheRadiusSoftlyAndRecordsUndoOnceBeforeTheFirstChange) {
  StrengthGroup group;
  group.AddGrid(11, 1);  // x = 0 .. 10 on y = 0
  GroupMapEntry* map = group.Map(std::uint8_t(100));
  StrengthUndoLog undo;
  StrengthStroke stroke;
  stroke.map = map;
  // Radius 4. In a soft stroke g is squared distance over squared radius and the new byte is (1 -
  // g) * value + g * old. At x = 3 the distance is 2, g = 4 / 16, and 0.75 * 200 + 0.25 * 100 =
  // 175.
  stroke.radiusSquared = 16;
  stroke.value = 200;
  stroke.soft = true;
  // A dab at x = 5: x = 1 lies on the rim (g = 1) and keeps its byte.
  EXPECT_TRUE(PaintStrokeSegment(TopView, *group.mesh.vertices, nullptr, &stroke, FWPoint(0, 5), FWPoint(0, 5)));
  EXPECT_EQ(map->data[5], 200) << "the centre takes the full value";
  EXPECT_EQ(map->data[1], 100);
  EXPECT_EQ(map->data[9], 100);
  EXPECT_EQ(map->data[3], 175) << "g = 1/4: 3/4 of the value, 1/4 of the old byte";
  EXPECT_EQ(map->data[0], 100) << "outside";
  ASSERT_EQ(undo.records.size(), 1u);
  EXPECT_EQ(undo.records[0].field, kUndoFieldMapBytes);
  EXPECT_EQ(undo.records[0].bytes, std::vector<std::uint8_t>(11, 100)) << "the bytes from before the stroke";
  // Later segments of the same drag record nothing more.
  EXPECT_TRUE(PaintStrokeSegment(TopView, *group.mesh.vertices, nullptr, &stroke, FWPoint(0, 5), FWPoint(0, 8)));
  EXPECT_EQ(undo.steps, 1);

  // A drag that changes nothing records no undo step.
  StrengthStroke idle;
  // The map already holds the brush value, so no byte can change. The stroke's first flag stays
  // set, which means the undo step is still owed to the first real change of the drag.
  idle.map = group.Map(std::uint8_t(200));
  idle.radiusSquared = 4;
  idle.value = 200;
  EXPECT_FALSE(PaintStrokeSegment(TopView, *group.mesh.vertices, nullptr, &idle, FWPoint(0, 2), FWPoint(0, 2)));
  EXPECT_TRUE(idle.first);
  EXPECT_EQ(undo.steps, 1);

  // Culled vertices are not painted.
  group.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, 1}});
  // No value is set here, so the 255 found below is the stroke's default, applied at full strength
  // because soft is left alone too.
  StrengthStroke culled;
  culled.map = group.Map(std::uint8_t(0));
  culled.radiusSquared = 100;
  EXPECT_TRUE(PaintStrokeSegment(TopView, *group.mesh.vertices, group.mesh.vertexNormals.get(), &culled,
                                 FWPoint(0, 1), FWPoint(0, 1)));
  EXPECT_EQ(culled.map->data[0], 0);
  EXPECT_EQ(culled.map->data[1], 0);
  EXPECT_EQ(culled.map->data[2], 255);
  EXPECT_EQ(culled.map->data[3], 255) << "past the normals nothing culls";
}

TEST(StrengthTools, AConfirmedToolRecordsTheBytesFromBeforeItsDialog) {
  StrengthGroup group;
  GroupMapEntry* map = group.Map({10, 250});
  StrengthUndoLog undo;
  CContrastData contrast(map);
  contrast.Prepare();
  contrast.SetParameters(1, 0.5f);
  contrast.Apply();
  // Guards the checks below: if the tool had changed nothing, old and new bytes would be equal and
  // the undo record would prove nothing.
  ASSERT_NE(map->data, (std::vector<std::uint8_t>{10, 250}));
  // Called after Apply, yet it has to deliver the bytes held before it, so the tool keeps its own
  // copy of them.
  contrast.RecordUndo();
  ASSERT_EQ(undo.records.size(), 1u);
  EXPECT_EQ(undo.records[0].object, map);
  EXPECT_EQ(undo.records[0].bytes, (std::vector<std::uint8_t>{10, 250}));
}

TEST(GroupWeightMaps, PlugInsReadTheMapListByNumber) {
  StrengthGroup group;
  GroupPlugInSlot slot;
  // A group without a map list counts 0, the same as a null group.
  EXPECT_EQ(slot.Group_WeightMapCount(&group.g), 0);
  GroupMapEntry* first = NewStrengthMap(&group.g, FWStr<31>("Jaw"), 0, 1, 2);
  first->data = {9, 8};
  GroupMapEntry* second = NewStrengthMap(&group.g, FWStr<31>("Lid"), 0, 1, 0);
  // Map numbers start at 1: 1 is "Jaw", 2 is "Lid", while 0, 3 and -1 are refused.
  group.g.strengthMaps = ListAppend(ListAppend(nullptr, first), second);
  EXPECT_EQ(slot.Group_WeightMapCount(&group.g), 2);
  FWStr<255> name;
  ASSERT_TRUE(slot.Group_WeightMapName(&group.g, 2, name));
  EXPECT_STREQ(name.CString(), "Lid");
  EXPECT_FALSE(slot.Group_WeightMapName(&group.g, 3, name));
  EXPECT_FALSE(slot.Group_WeightMapName(&group.g, 0, name));
  const auto* bytes = static_cast<const std::uint8_t*>(slot.Group_WeightMapData(&group.g, 1));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[1], 8);
  EXPECT_EQ(slot.Group_WeightMapData(&group.g, 2), nullptr) << "no bytes";
  EXPECT_EQ(slot.Group_WeightMapData(&group.g, -1), nullptr);
  EXPECT_EQ(slot.Group_WeightMapCount(nullptr), 0);
  FreeGroupMapEntryList(group.g.strengthMaps);
  // The list has just been freed; clearing the pointer keeps the group from holding on to dead
  // entries.
  group.g.strengthMaps = nullptr;
}

}  // namespace

namespace {

class CountingOverlay : public FrontLayerProc {
 public:
  void Draw(FWDrawContext*, const FWRect&) override { ++draws; }
  int draws = 0;
};

TEST(StrengthBrush, TheOutlineIsARedCircleOverThePreviousOverlay) {
  ImageBuffer image(FWRect(0, 0, 40, 40), 32);
  // Every pixel starts at 0, so whatever colour is found later was drawn by the brush.
  std::memset(image.GetPixels(), 0, std::size_t(image.GetRowBytes()) * 40);
  CountingOverlay previous;
  ReblendBrush brush(&previous);
  brush.SetPoint(FWPoint(20, 15));  // v 20, h 15
  brush.SetRadius(8);
  {
    // The inner scope ends the drawing context before the pixels are read.
    FWDrawContext pen(&image);
    brush.Draw(&pen, FWRect(0, 0, 40, 40));
  }
  EXPECT_EQ(previous.draws, 1);
  // Steps by the image's own row size, which may be larger than 40 * 4, and masks off the top byte
  // so that just the colour is compared.
  auto pixel = [&](int h, int v) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(image.GetPixels()) +
                                                  std::size_t(v) * std::size_t(image.GetRowBytes()))[h] &
           0xFFFFFFu;
  };
  EXPECT_EQ(pixel(15, 20), 0u) << "the centre stays clear";
  // Around h 15, v 20 a radius of 8 reaches from 7 to 23 across and 12 to 28 down. The
  // circumference is about 50 pixels, so asking for more than 20 leaves room for how the circle is
  // rasterised.
  int red = 0;
  for (int v = 0; v < 40; ++v)
    for (int h = 0; h < 40; ++h)
      if (pixel(h, v) == 0xFF0000u) {
        ++red;
        EXPECT_GE(h, 7);
        EXPECT_LE(h, 23);
        EXPECT_GE(v, 12);
        EXPECT_LE(v, 28);
      }
  EXPECT_GT(red, 20) << "an outline was drawn";
}

}  // namespace

namespace {

// A palette, a view seen from above and a scripted drag.
class BrushHost : public StrengthBrushHost {
 public:
  bool PaletteActive() override { return active; }
  GroupMapEntry* CurrentMap() override { return map; }
  std::int32_t Radius() override { return radius; }
  float ValuePercent() override { return percent; }
  bool SoftBrush() override { return false; }
  bool LiveDeformation() override { return live; }
  void SetRadius(std::int32_t r) override { radius = r; }
  // Takes a fraction but stores a percentage, the unit ValuePercent answers. Clamping here means a
  // drag far past the end leaves 100.
  void SetValueFraction(float f) override { percent = std::clamp(f, 0.0f, 1.0f) * 100; }
  void SetBrushPoint(FWPoint p) override { brushPoint = p; }
  // Plays back the scripted drag one point per call. Running out of points counts as releasing the
  // button, so a host used for a second drag needs next set back to 0.
  bool StillDown(FWPoint* mouse) override {
    if (next >= drag.size()) return false;
    *mouse = drag[next++];
    return true;
  }
  void SuspendCursorUpdates(bool s) override { log.push_back(s ? "suspend" : "resume"); }
  bool CanPaint(GroupMapEntry*) override { return true; }
  // Answers null normals, so the projection never culls in the tracking tests.
  const VertexList* StrokeVertices(GroupMapEntry*, const VertexList** normals) override {
    *normals = nullptr;
    return vertices;
  }
  // Hands back the overlay it replaces; the brush needs that one to restore it when the drag ends.
  FrontLayerProc* SwapOverlay(FrontLayerProc* o) override {
    FrontLayerProc* was = overlay;
    overlay = o;
    return was;
  }
  void BeginSegment(GroupMapEntry*) override { ++segments; }
  bool Project(const float p[3], const float* n, float w[2]) override { return TopView(p, n, w); }
  void EndSegment() override {}
  void Redraw(int step) override { redraws.push_back(step); }
  // Adds a bool, so calls that ask for no deformation update are not counted.
  void MapPainted(GroupMapEntry*, bool update) override { updates += update; }
  void PostChange() override { ++changes; }

  bool active = true, live = false;
  GroupMapEntry* map = nullptr;
  const VertexList* vertices = nullptr;
  std::int32_t radius = 2;
  float percent = 100;
  FWPoint brushPoint;
  std::vector<FWPoint> drag;
  std::size_t next = 0;
  std::vector<std::string> log;
  FrontLayerProc* overlay = nullptr;
  int segments = 0, updates = 0, changes = 0;
  std::vector<int> redraws;
};

// Takes h before v, while FWPoint takes v before h. The global position is offset by 100 in v and
// 200 in h, so mixing up local and global coordinates shows in the results.
FWEvent Press(int h, int v, std::uint16_t modifiers) {
  FWEvent e(kMouseDownEvent, nullptr, modifiers);
  e.where = FWPoint(std::int16_t(v), std::int16_t(h));
  e.globalWhere = FWPoint(std::int16_t(v + 100), std::int16_t(h + 200));
  return e;
}

TEST(StrengthBrushTrack, PaintsAlongTheDragWithOneUndoStepAndPutsTheOverlayBack) {
  StrengthGroup group;
  group.AddGrid(11, 1);
  BrushHost host;
  host.map = group.Map(std::uint8_t(0));
  host.vertices = group.mesh.vertices.get();
  CountingOverlay views;
  host.overlay = &views;
  host.drag = {FWPoint(0, 1), FWPoint(0, 1), FWPoint(0, 6)};  // (v, h): still, then on to x = 6
  // Has to be installed before the press, since the stroke reports its old bytes at the first
  // change.
  StrengthUndoLog undo;
  ASSERT_TRUE(StrengthBrushTrack(host, Press(1, 0, 0)));
  // Radius 2 around the path from x = 1 to x = 6 reaches x = 8, whose distance lies exactly on the
  // limit and still counts. x = 9 is 3 away and stays 0. The second drag point repeats the press
  // and adds no segment.
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(host.map->data[std::size_t(x)], 255) << x;
  EXPECT_EQ(host.map->data[9], 0);
  EXPECT_EQ(undo.steps, 1);
  EXPECT_EQ(host.segments, 2) << "the press, then one segment for the one move";
  EXPECT_EQ(host.overlay, &views);
  EXPECT_EQ(host.brushPoint.h, 6);
  EXPECT_EQ(host.updates, 1) << "the deformation once, at the end";
  EXPECT_EQ(host.changes, 1);
  EXPECT_EQ(host.redraws, (std::vector<int>{kRedrawStart, kRedrawContinue, kRedrawContinue, kRedrawContinue,
                                            kRedrawRestart, kRedrawFinish}));
  EXPECT_EQ(host.log, (std::vector<std::string>{"suspend", "resume"}));

  // With the palette inactive the press is not taken, and the false answer tells the caller so.
  host.active = false;
  EXPECT_FALSE(StrengthBrushTrack(host, Press(1, 0, 0)));
}

TEST(StrengthBrushTrack, ContextDragsSetRadiusAndValueAndPutTheMouseBack) {
  auto system = std::make_unique<FWHeadlessWindowSystem>();
  // Ownership moves to the framework on the next line; this plain pointer is kept for querying the
  // cursor and is not to be used once the system is replaced at the end.
  FWHeadlessWindowSystem* ws = system.get();
  FWSetWindowSystem(std::move(system));
  BrushHost host;
  host.radius = 10;
  host.percent = 50;
  host.drag = {FWPoint(25, 5), FWPoint(25, 9), FWPoint(30, 9)};  // v 25, then 30
  // Context with shift drags the radius. The press is at v 20 and the last point at v 30, so 10 +
  // 10 = 20; the move from h 5 to h 9 has no effect.
  ASSERT_TRUE(StrengthBrushTrack(host, Press(5, 20, kContextModifier | kShiftModifier)));
  EXPECT_EQ(host.radius, 20) << "the radius at the press plus the vertical travel";
  EXPECT_TRUE(ws->CursorShown());
  FWPoint mouse;
  // Back at the global position of the press: h 5 + 200, v 20 + 100.
  FWGetGlobalMouse(mouse);
  EXPECT_EQ(mouse.h, 205);
  EXPECT_EQ(mouse.v, 120);

  host.drag = {FWPoint(45, 5)};
  // Rewinds the script; the earlier drag left next at 3, past the end of this shorter one.
  host.next = 0;
  // Context with control drags the value, one percent per pixel: 50 + (45 - 20) = 75. The next
  // drag travels 180 from there and stops at 100.
  ASSERT_TRUE(StrengthBrushTrack(host, Press(5, 20, kContextModifier | kControlModifier)));
  EXPECT_FLOAT_EQ(host.percent, 75);
  host.drag = {FWPoint(200, 5)};
  host.next = 0;
  ASSERT_TRUE(StrengthBrushTrack(host, Press(5, 20, kContextModifier | kControlModifier)));
  EXPECT_FLOAT_EQ(host.percent, 100) << "clamped";
  EXPECT_EQ(host.segments, 0) << "drags paint nothing";
  FWSetWindowSystem(nullptr);
}

// A plug-in reads one byte per vertex through the pointer alone: a map
// shorter than its group's model (reopened after the model file gained
// points) grows first, new points weighing fully; a kind that cannot grow
// is not handed out.
TEST(GroupWeightMaps, AMapShorterThanTheModelIsNeverHandedOutShort) {
  StrengthGroup group;
  // Six vertices, against maps of 2, 2 and 7 bytes: one to grow, one that cannot, one already long
  // enough.
  group.AddGrid(3, 2);
  GroupPlugInSlot slot;
  GroupMapEntry* painted = NewStrengthMap(&group.g, FWStr<31>("Jaw"), 0, 1, 2);
  painted->data = {9, 8};
  GroupMapEntry* raw = NewGroupMapEntryWithBytes(&group.g, 0, 1, 2);
  GroupMapEntry* whole = NewStrengthMap(&group.g, FWStr<31>("Lid"), 0, 1, 7);
  group.g.strengthMaps = ListAppend(ListAppend(ListAppend(nullptr, painted), raw), whole);
  // Growing may move the bytes to new memory, so the pointer has to be the one answered after the
  // resize; one taken from the map earlier could be stale.
  const auto* bytes = static_cast<const std::uint8_t*>(slot.Group_WeightMapData(&group.g, 1));
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(GroupMapEntryCount(painted), 6) << "one byte per vertex of the model";
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 6), (std::vector<std::uint8_t>{9, 8, 255, 255, 255, 255}));
  EXPECT_EQ(slot.Group_WeightMapData(&group.g, 2), nullptr) << "a short entry of no map kind";
  EXPECT_EQ(GroupMapEntryCount(raw), 2) << "and its bytes are left alone";
  EXPECT_NE(slot.Group_WeightMapData(&group.g, 3), nullptr);
  EXPECT_EQ(GroupMapEntryCount(whole), 7) << "a longer map is not cut";
  FreeGroupMapEntryList(group.g.strengthMaps);
  group.g.strengthMaps = nullptr;
}

}  // namespace
