// The window records of a project: the view windows' placements, view set
// settings and views written and read back, the older files' placements,
// and damaged records refused value by value.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/project_references.h"
#include "animator/files/project_state.h"
#include "animator/scene/selection_set.h"
#include "animator/views/tests/views_test_support.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/view_set.h"
#include "animator/views/view_window_records.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"
#include "framework/draw_context.h"
#include "framework/platform_utilities.h"

namespace {

using Atlas::MakeFourCC;

struct Placement {
  std::int32_t h = 0, v = 0, width = 0, height = 0;
  bool operator==(const Placement& o) const { return h == o.h && v == o.v && width == o.width && height == o.height; }
};

Placement PlacementOf(TWWindowView* w) {
  Placement p;
  w->GetPosition(p.h, p.v);
  const FWRect client = w->UpdateClientRect();
  p.width = client.Width(), p.height = client.Height();
  return p;
}

// One 'wndw' body built chunk by chunk.
class RecordBuilder {
 public:
  explicit RecordBuilder(std::uint16_t kind) { U16("wtpe", kind); }
  RecordBuilder& U16(const char (&id)[5], std::uint16_t v) {
    ChunkWriteHeader(s, MakeFourCC(id), 2);
    Atlas::Strm_Write16(s, v);
    return *this;
  }
  RecordBuilder& S32(const char (&id)[5], std::int32_t v) {
    ChunkWriteHeader(s, MakeFourCC(id), 4);
    Atlas::Strm_Write32(s, std::uint32_t(v));
    return *this;
  }
  RecordBuilder& Pair(const char (&id)[5], std::int16_t a, std::int16_t b) {
    ChunkWriteHeader(s, MakeFourCC(id), 4);
    Atlas::Strm_Write16(s, std::uint16_t(a));
    Atlas::Strm_Write16(s, std::uint16_t(b));
    return *this;
  }
  RecordBuilder& Byte(const char (&id)[5], std::uint8_t v) {
    ChunkWriteHeader(s, MakeFourCC(id), 1);
    Atlas::Strm_Write8(s, v);
    return *this;
  }
  // A chunk of reals: doubles, or with `old` the 10-byte extended reals of
  // files below version 210.
  RecordBuilder& Reals(const char (&id)[5], std::initializer_list<double> values, bool old) {
    ChunkWriteHeader(s, MakeFourCC(id), std::uint32_t(values.size() * (old ? 10 : 8)));
    for (double v : values) {
      if (!old) {
        Atlas::Strm_WriteDouble(s, v);
        continue;
      }
      Atlas::Strm_MemoryStream twelve;
      ChunkWriteExtended(twelve, v);
      std::uint8_t bytes[12];
      twelve.SetPosition(0);
      twelve.Read(bytes, 12);
      s.Write(bytes, 2);  // sign and exponent, then the mantissa without the pad
      s.Write(bytes + 4, 8);
    }
    return *this;
  }
  // A FORM of the type holding what `body` writes.
  template <class Body>
  RecordBuilder& Form(const char (&type)[5], Body body) {
    FormScope form(s, MakeFourCC(type));
    body(*this);
    form.Complete();
    return *this;
  }
  // A 'wwsc' with one 'w2dt' of the view number, rectangle, scale and offset.
  RecordBuilder& View(std::int16_t n, const double rect[4], const double scaleOffset[3]) {
    FormScope views(s, MakeFourCC("wwsc"));
    {
      FormScope form(s, MakeFourCC("w2dt"));
      ChunkWriteHeader(s, MakeFourCC("2dID"), 2);
      Atlas::Strm_Write16(s, std::uint16_t(n));
      ChunkWriteHeader(s, MakeFourCC("wrld"), 32);
      for (int i = 0; i < 4; ++i) Atlas::Strm_WriteDouble(s, rect[i]);
      ChunkWriteHeader(s, MakeFourCC("wviw"), 24);
      for (int i = 0; i < 3; ++i) Atlas::Strm_WriteDouble(s, scaleOffset[i]);
      form.Complete();
    }
    views.Complete();
    return *this;
  }
  Atlas::Strm_MemoryStream s;
};

class WindowRecordTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ProjectResolvers_Reset();
    ViewElement_Reset();
    ViewWindowRecords_ForgetPlacements();
  }
  void TearDown() override {
    ProjectResolvers_Reset();
    SelectionSet_FreeAll();
    ViewsTest::TearDown();
  }
  // Every 'wndw' of a window list body, each applied as a project read does.
  static void ReadAll(Atlas::Strm_MemoryStream& s, std::int16_t version) {
    s.SetPosition(0);
    WalkChunks(s, s.GetSize(), [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
      ASSERT_TRUE(c.IsForm(kFormWindowRecord));
      ReadWindowState(body, c.size, ProjectReadContext{false, nullptr, version});
    });
  }
  static WindowState Parse(Atlas::Strm_MemoryStream& s, std::int16_t version = kProjectFileVersion) {
    s.SetPosition(0);
    return ParseWindowState(s, s.GetSize(), version);
  }
};

TEST_F(WindowRecordTest, TheViewWindowsComeBackWhereTheyWereWithTheirSettingsAndViews) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  TWWindowView* camera = MakeShownView(4, 340, 30, 320, 250);
  top->SetRulersShown(true);
  top->SetViewOptions(~(1 << 2));
  ViewSet& set = top->GetViewSet();
  set.SetShadeMode(3), set.SetDisplayFlags(1), set.SetSpareA(7), set.SetSpareB(-9), set.SetMode(1);
  top->SetViewKind(3);
  ViewRecord second;
  set.GetView(2, &second);
  const ViewRecord original = second;
  const float box[4] = {-40, -30, 60, 20};
  second.SetExtent(box);
  second.SetOriginAndScale(-12.5f, 4.25f, 2.5f);
  set.SetView(2, second);
  const Placement topAt = PlacementOf(top), cameraAt = PlacementOf(camera);

  Atlas::Strm_MemoryStream written;
  WriteWindowStates(written);
  std::vector<std::uint16_t> kinds;
  written.SetPosition(0);
  WalkChunks(written, written.GetSize(), [&](const ProjectChunk& c, Atlas::Strm_Stream& body) {
    ASSERT_TRUE(c.IsForm(kFormWindowRecord));
    kinds.push_back(ParseWindowState(body, c.size, kProjectFileVersion).kind);
  });
  EXPECT_EQ(kinds, (std::vector<std::uint16_t>{1, 2, 3, 4, 101, 102})) << "every kind, windows or not";

  // Everything moved away, then the record read back.
  top->RestorePlacement(100, 200, 200, 180, true);
  top->SetRulersShown(false);
  top->SetViewOptions(-1);
  set.SetShadeMode(8), set.SetDisplayFlags(2), set.SetSpareA(1), set.SetSpareB(0), set.SetMode(0);
  top->SetViewKind(1);
  set.SetView(2, original);
  camera->RestorePlacement(0, 0, 200, 200, false);
  ReadAll(written, kProjectFileVersion);

  EXPECT_EQ(PlacementOf(top), topAt);
  EXPECT_EQ(PlacementOf(camera), cameraAt);
  EXPECT_TRUE(camera->IsVisible());
  EXPECT_TRUE(top->RulersShown());
  EXPECT_EQ(top->GetViewOptions(), ~(1 << 2));
  EXPECT_EQ(set.GetShadeMode(), 3);
  EXPECT_EQ(set.GetDisplayFlags(), 1);
  EXPECT_EQ(set.GetSpareA(), 7);
  EXPECT_EQ(set.GetSpareB(), -9);
  EXPECT_EQ(set.GetMode(), 1);
  EXPECT_EQ(top->GetCurrentViewIndex(), 3);
  ViewRecord back;
  set.GetView(2, &back);
  EXPECT_EQ(back.kind, second.kind);
  EXPECT_EQ(back.scale, 2.5f);
  EXPECT_EQ(back.originHorizontal, -12.5f);
  EXPECT_EQ(back.originVertical, 4.25f);
  EXPECT_EQ(back.boundsLeft, -40);
  EXPECT_EQ(back.boundsTop, -30);
  EXPECT_EQ(back.boundsWidth, 100);
  EXPECT_EQ(back.boundsHeight, 50);
  EXPECT_EQ(back.viewport, top->GetDrawArea()) << "fitted to the window's areas";
  // The camera view's scale and centre follow the view element's lens at
  // every size; its record keeps the kind and takes the window's areas.
  ViewRecord cameraBack;
  camera->GetViewSet().GetView(0, &cameraBack);
  EXPECT_EQ(cameraBack.kind, 7);
  EXPECT_EQ(cameraBack.viewport, camera->GetDrawArea());
}

TEST_F(WindowRecordTest, ARecordWithoutTheViewSetValuesKeepsTheViewSetsSettings) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  ViewSet& set = top->GetViewSet();
  set.SetShadeMode(5), set.SetSpareA(3), set.SetMode(1);
  RecordBuilder record(1);
  record.S32("dspF", 1).S32("dspI", 9).S32("pltm", 2).S32("dspO", 6);
  WindowState state = Parse(record.s);
  ApplyWindowState(state, kProjectFileVersion);
  EXPECT_EQ(set.GetShadeMode(), 5);
  EXPECT_EQ(set.GetSpareA(), 3);
  EXPECT_EQ(set.GetMode(), 1);
  EXPECT_EQ(top->GetViewOptions(), 6) << "the options word is always taken";

  // 'dspE' of older files stands for a shading value of 1.
  RecordBuilder older(1);
  older.S32("dspE", 4);
  ApplyWindowState(Parse(older.s), kProjectFileVersion);
  EXPECT_EQ(set.GetShadeMode(), 1);
  EXPECT_EQ(set.GetDisplayFlags(), 0) << "'dspF' starts at 0";
  EXPECT_EQ(top->GetViewOptions(), -1) << "no 'dspO': every kind shown";
}

TEST_F(WindowRecordTest, AnOlderFileStoredTheContentsPlacement) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  RecordBuilder record(1);
  record.Byte("visi", 1).Pair("wglc", 100, 80).Pair("wsze", 250, 200);
  const WindowState state = Parse(record.s);
  ApplyWindowState(state, 3002);
  EXPECT_EQ(PlacementOf(top), (Placement{95, 59, 261, 227}));
  ApplyWindowState(state, 3003);
  EXPECT_EQ(PlacementOf(top), (Placement{100, 80, 250, 200}));
}

// The light set is named by its position in the selection set list, which
// a project holds after its windows: it is taken once the read is done.
TEST_F(WindowRecordTest, TheLightSetIsTakenByItsPositionOnceTheReadIsDone) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  RecordBuilder record(1);
  record.S32("dspS", 6).S32("pltm", 2).S32("plts", 2);
  ReadWindowState(record.s, 0, ProjectReadContext{});  // an empty body reads as the defaults
  const WindowState state = Parse(record.s);
  ApplyWindowState(state, kProjectFileVersion);
  EXPECT_EQ(top->GetViewSet().GetLightSet(), nullptr);
  const FWDynamicString a("A"), b("B");
  SelectionSet* first = SelectionSet_Create(&a);
  SelectionSet* second = SelectionSet_Create(&b);
  SelectionSet_AddToList(nullptr, first);
  SelectionSet_AddToList(first, second);
  ASSERT_EQ(SelectionSet_AtIndex(2), second);
  ViewWindowRecords_FinishRead();
  EXPECT_EQ(top->GetViewSet().GetLightSet(), second);
  EXPECT_EQ(top->GetViewSet().GetMode(), 2);
  ViewWindowRecords_FinishRead();
  EXPECT_EQ(top->GetViewSet().GetLightSet(), second) << "taken once";
}

// A read that throws after its window records never reaches its finish:
// what it left pending must not reach the next read's windows.
TEST_F(WindowRecordTest, AFailedReadsLightSetsReachNeitherAMergeNorTheNextRead) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  ViewSet& set = top->GetViewSet();
  const FWDynamicString a("A"), b("B");
  SelectionSet* first = SelectionSet_Create(&a);
  SelectionSet* second = SelectionSet_Create(&b);
  SelectionSet_AddToList(nullptr, first);
  SelectionSet_AddToList(first, second);
  RecordBuilder failed(1);
  failed.S32("dspS", 6).S32("pltm", 2).S32("plts", 2);
  struct Case {
    const char* next;
    bool merge;
    std::int32_t position;  // the next read's own 'plts'; -1 no record, -2 one without view set values
    SelectionSet* expected;
  };
  const Case cases[] = {
      {"a merge", true, -1, first},
      {"a read whose record names no light set", false, 0, nullptr},
      {"a read whose record names the first", false, 1, first},
      {"a read whose record has no view set values", false, -2, first},
  };
  for (const Case& c : cases) {
    ApplyWindowState(Parse(failed.s), kProjectFileVersion);  // the read then threw
    set.SetLightSet(first);
    Project_State().merging = c.merge;
    if (c.position >= 0) {
      RecordBuilder next(1);
      next.S32("dspS", 6).S32("pltm", 2).S32("plts", c.position);
      ApplyWindowState(Parse(next.s), kProjectFileVersion);
    } else if (c.position == -2) {
      RecordBuilder next(1);
      next.S32("dspO", 6);
      ApplyWindowState(Parse(next.s), kProjectFileVersion);
    }
    ViewWindowRecords_FinishRead();
    EXPECT_EQ(set.GetLightSet(), c.expected) << c.next;
    Project_State().merging = false;
    ViewWindowRecords_FinishRead();
    EXPECT_EQ(set.GetLightSet(), c.expected) << c.next << ": nothing left pending";
  }
}

// The camera window has one view: a record naming another current view (a
// damaged file, or an orthographic window's values) must not take it away.
TEST_F(WindowRecordTest, TheCameraWindowKeepsLookingThroughItsOneView) {
  TWWindowView* camera = MakeShownView(4, 340, 30, 320, 250);
  for (std::int32_t current : {2, 3, 7}) {
    RecordBuilder record(4);
    record.S32("dspS", 6).S32("dspM", current);
    ApplyWindowState(Parse(record.s), kProjectFileVersion);
    EXPECT_EQ(camera->GetCurrentViewIndex(), 1) << current;
    EXPECT_EQ(camera->GetCurrentViewKind(), 7) << current;
    EXPECT_EQ(camera->GetViewSet().GetShadeMode(), 6) << "the other values are taken";
  }
}

// A stored view is refused value by value: a rectangle without width or
// height, one out of range or no number at all, a scale or offsets a view
// cannot hold.  A fresh view, without an extent, keeps its zoom and pan.
TEST_F(WindowRecordTest, ADamagedStoredViewBecomesTheUnitRectangle) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double rect[4];
    double scaleOffset[3];
    StoredView expected;
  };
  const StoredView unit{0, 0, 1, 1, 1, 0, 0, true};
  const Case cases[] = {
      {"sound", {-5, -6, 7, 8}, {2, 3, 4}, {-5, -6, 7, 8, 2, 3, 4, true}},
      {"no extent", {0, 0, 0, 0}, {2, 3, 4}, {0, 0, 0, 0, 2, 3, 4, true}},
      {"no width", {5, 0, 5, 10}, {2, 3, 4}, unit},
      {"upside down", {0, 10, 5, 0}, {2, 3, 4}, unit},
      {"too far", {-1e20, 0, 5, 10}, {2, 3, 4}, unit},
      {"no number", {nan, 0, 5, 10}, {2, 3, 4}, unit},
      {"endless", {0, 0, inf, 10}, {2, 3, 4}, unit},
      {"scale 0", {-5, -6, 7, 8}, {0, 3, 4}, {-5, -6, 7, 8, 1, 3, 4, true}},
      {"scale below 0", {-5, -6, 7, 8}, {-3, 3, 4}, {-5, -6, 7, 8, 1, 3, 4, true}},
      {"scale no number", {-5, -6, 7, 8}, {nan, 3, 4}, {-5, -6, 7, 8, 1, 3, 4, true}},
      {"scale endless", {-5, -6, 7, 8}, {inf, 3, 4}, unit},
      {"scale a float holds as 0", {-5, -6, 7, 8}, {1e-300, 3, 4}, unit},
      {"scale too small to divide by", {-5, -6, 7, 8}, {1e-30, 3, 4}, unit},
      {"offset no number", {-5, -6, 7, 8}, {2, nan, 4}, unit},
      {"offset out of range", {-5, -6, 7, 8}, {2, 3, -1e30}, unit},
  };
  for (const Case& c : cases) {
    RecordBuilder record(1);
    record.View(3, c.rect, c.scaleOffset);
    const StoredView v = Parse(record.s).views[3];
    const double got[7] = {v.x1, v.y1, v.x2, v.y2, v.scale, v.offsetX, v.offsetY};
    const double want[7] = {c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2,
                            c.expected.scale, c.expected.offsetX, c.expected.offsetY};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], want[i]) << c.what << " value " << i;
    EXPECT_TRUE(v.present) << c.what;
  }
  const double rect[4] = {-5, -6, 7, 8}, so[3] = {2, 3, 4};
  for (std::int16_t n : {0, 7, -1}) {
    RecordBuilder record(1);
    record.View(n, rect, so);
    const WindowState state = Parse(record.s);
    for (const StoredView& v : state.views) EXPECT_FALSE(v.present) << "view number " << n;
  }
}

// A scale a float keeps as 0 made the view divide by it: an infinite
// visible area, and points that map back to no place.
TEST_F(WindowRecordTest, AStoredScaleTooSmallForTheViewLeavesAViewThatMapsPoints) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  const double rect[4] = {-5, -6, 7, 8};
  for (double scale : {1e-300, 1e-40}) {
    const double so[3] = {scale, 3, 4};
    RecordBuilder record(1);
    record.View(2, rect, so);
    ApplyWindowState(Parse(record.s), kProjectFileVersion);
    ViewRecord view;
    top->GetViewSet().GetView(2, &view);
    EXPECT_GT(view.scale, 0) << scale;
    EXPECT_TRUE(std::isfinite(view.visibleWidth) && std::isfinite(view.visibleHeight)) << scale;
    double point[3] = {0, 0, 0};
    view.WindowToPoint(50, 60, point);
    for (double v : point) EXPECT_TRUE(std::isfinite(v)) << scale;
  }
}

// Older files: reals as 10-byte extended ones below version 210, the one
// view of files up to version 102 at the record's own level, and the
// horizontal and vertical halves of view 1 in 'w2dh' and 'w2dv'.
TEST_F(WindowRecordTest, OlderFilesViewsAreReadInTheirOwnForms) {
  const auto values = [](const StoredView& v) {
    return std::vector<double>{v.x1, v.y1, v.x2, v.y2, v.scale, v.offsetX, v.offsetY};
  };
  RecordBuilder extended(1);
  extended.Form("wwsc", [](RecordBuilder& r) {
    r.Form("w2dt", [](RecordBuilder& t) {
      t.U16("2dID", 2).Reals("wrld", {-5, -6, 7, 8}, true).Reals("wviw", {2, 3, 4}, true);
    });
  });
  EXPECT_EQ(values(Parse(extended.s, 209).views[2]), (std::vector<double>{-5, -6, 7, 8, 2, 3, 4}));

  RecordBuilder oldest(1);
  oldest.Reals("wrld", {-5, -6, 7, 8}, true).Reals("wviw", {0, 3, 4}, true);
  const WindowState first = Parse(oldest.s, 102);
  EXPECT_TRUE(first.views[1].present);
  EXPECT_EQ(values(first.views[1]), (std::vector<double>{-5, -6, 7, 8, 1, 3, 4})) << "a scale of 0 is 1";
  EXPECT_FALSE(Parse(oldest.s, 103).views[1].present) << "skipped in later files";

  RecordBuilder halves(1);
  halves.Form("wwsc", [](RecordBuilder& r) {
    r.Form("w2dh", [](RecordBuilder& h) {
      h.Reals("rwin", {2, 3}, true).Reals("rwor", {-5, 12}, true).Pair("iwin", 1, 2).S32("iwor", 9);
    });
    r.Form("w2dv", [](RecordBuilder& v) { v.Reals("rwin", {2, 4}, true).Reals("rwor", {-6, 14}, true); });
  });
  const WindowState split = Parse(halves.s, 150);
  EXPECT_TRUE(split.views[1].present);
  EXPECT_EQ(values(split.views[1]), (std::vector<double>{-5, -6, 7, 8, 2, 3, 4}));

  // Applied: a file below version 103 gives every view view 1's values.
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  ApplyWindowState(first, 102);
  for (std::int32_t n = 1; n <= 6; ++n) {
    ViewRecord r;
    top->GetViewSet().GetView(n, &r);
    EXPECT_EQ(r.boundsLeft, -5) << "view " << n;
    EXPECT_EQ(r.originHorizontal, 3) << "view " << n;
  }
}

// A record whose size no screen holds leaves the window a size it can draw
// at; one of no size (written where no such window was) places nothing.
TEST_F(WindowRecordTest, AStoredSizeOfNothingOrBeyondTheScreenKeepsADrawableWindow) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  RecordBuilder none(1);
  none.Byte("visi", 0).Pair("wglc", 40, 50).Pair("wsze", 0, -4);
  ApplyWindowState(Parse(none.s), kProjectFileVersion);
  EXPECT_EQ(PlacementOf(top), (Placement{20, 30, 300, 240}));
  EXPECT_TRUE(top->IsShown());
  EXPECT_FALSE(ViewWindowRecords_Placed(1));
  RecordBuilder huge(1);
  huge.Byte("visi", 1).Pair("wglc", 0, 0).Pair("wsze", 32767, 32767);
  ApplyWindowState(Parse(huge.s), kProjectFileVersion);
  const FWRect screen = MainScreenBounds();
  EXPECT_LE(PlacementOf(top).width, screen.Width());
  EXPECT_LE(PlacementOf(top).height, screen.Height());
  EXPECT_NE(top->GetViewSet().Current().viewport.Width(), 0);
  // Smaller than the strip: no draw area, no engine, and drawing is still
  // safe and quiet.
  RecordBuilder tiny(1);
  tiny.Byte("visi", 1).Pair("wglc", 0, 0).Pair("wsze", 5, 5);
  ApplyWindowState(Parse(tiny.s), kProjectFileVersion);
  EXPECT_EQ(PlacementOf(top).width, 5);
  {
    FWDrawContext pen(top);
    top->Draw(nullptr, &pen);
  }
  top->DoIdle();
  EXPECT_TRUE(alerts.alerts.empty());
}

// After the read, windows their records placed stay where they were put; a
// window without a record (a project saved without a display holds records
// of no size) takes a new project's place and, a view, shows.
TEST_F(WindowRecordTest, AfterTheReadOnlyWindowsWithoutARecordTakeANewProjectsPlace) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  TWWindowView* front = MakeShownView(2, 340, 30, 320, 250);
  front->Hide();
  RecordBuilder placed(1);
  placed.Byte("visi", 1).Pair("wglc", 40, 50).Pair("wsze", 200, 150);
  ApplyWindowState(Parse(placed.s), kProjectFileVersion);
  RecordBuilder empty(2);
  empty.Byte("visi", 0).Pair("wglc", 0, 0).Pair("wsze", 0, 0);
  ApplyWindowState(Parse(empty.s), kProjectFileVersion);
  ShowViewWindowsForOpenedProject(false);
  EXPECT_EQ(PlacementOf(top), (Placement{40, 50, 200, 150}));
  EXPECT_TRUE(front->IsShown());
  // The place a new project gives the front window.
  const Placement placedFront = PlacementOf(front);
  front->ResetPlacement(0);
  EXPECT_EQ(placedFront, PlacementOf(front));
  EXPECT_NE(placedFront, (Placement{340, 30, 320, 250}));
}

// A record cut anywhere is refused as a whole: the window is left as it was.
TEST_F(WindowRecordTest, ARecordCutAnywhereLeavesTheWindowAsItWas) {
  TWWindowView* top = MakeShownView(1, 20, 30, 300, 240);
  Atlas::Strm_MemoryStream written;
  WriteWindowState(written, 1);
  // The body after the FORM header.
  std::vector<std::uint8_t> bytes(written.GetSize());
  written.SetPosition(0);
  written.Read(bytes.data(), std::uint32_t(bytes.size()));
  int refused = 0;
  for (std::size_t cut = 12; cut < bytes.size(); cut += 3) {
    top->RestorePlacement(60, 70, 200, 150, true);
    top->GetViewSet().SetShadeMode(2);
    const Placement before = PlacementOf(top);
    Atlas::Strm_MemoryStream s;
    s.Write(bytes.data() + 12, std::uint32_t(cut - 12));
    s.SetPosition(0);
    try {
      ReadWindowState(s, s.GetSize(), ProjectReadContext{false, nullptr, kProjectFileVersion});
    } catch (const Atlas::FS_EndOfDataX&) {
      ++refused;
      EXPECT_EQ(PlacementOf(top), before) << "cut at " << cut;
      EXPECT_EQ(top->GetViewSet().GetShadeMode(), 2) << "cut at " << cut;
    }
  }
  EXPECT_GT(refused, 0);
}

// Older projects' windows had fewer panes: those missing are made from pane
// 1 of the front window and pane 2 of the top window once the records are
// read, and redrawn.
TEST_F(WindowRecordTest, AnOlderProjectsMissingPanesAreMadeFromTheFrontAndTopWindows) {
  using Box = std::vector<float>;
  TWWindowView* windows[3] = {MakeShownView(1, 20, 30, 300, 240), MakeShownView(2, 340, 30, 300, 240),
                              MakeShownView(3, 20, 300, 300, 240)};
  auto box = [&](std::int32_t kind, std::int32_t n) {
    ViewRecord r;
    windows[kind - 1]->GetViewSet().GetView(n, &r);
    return Box{r.boundsLeft, r.boundsTop, r.boundsLeft + r.boundsWidth, r.boundsTop + r.boundsHeight};
  };
  const double front[4] = {-10, -20, 30, 40}, top[4] = {1, 2, 5, 10}, side[4] = {7, 7, 8, 8};
  const double scaleOffset[3] = {1, 0, 0};
  auto read = [&](std::int16_t version) {
    Atlas::Strm_MemoryStream list;
    auto add = [&](RecordBuilder& r) {
      FormScope form(list, kFormWindowRecord);
      list.Write(r.s.Data(), r.s.GetSize());
      form.Complete();
    };
    if (version <= 102) {
      // The oldest files keep one view per window.
      RecordBuilder a(1), b(2), c(3);
      a.Reals("wrld", {front[0], front[1], front[2], front[3]}, true).Reals("wviw", {1, 0, 0}, true);
      b.Reals("wrld", {top[0], top[1], top[2], top[3]}, true).Reals("wviw", {1, 0, 0}, true);
      c.Reals("wrld", {side[0], side[1], side[2], side[3]}, true).Reals("wviw", {1, 0, 0}, true);
      add(a), add(b), add(c);
    } else {
      RecordBuilder a(1), b(2);
      a.View(1, front, scaleOffset);
      b.View(2, top, scaleOffset);
      add(a), add(b);
      for (std::int32_t n = 1; n <= 6; ++n) {
        ViewRecord r;
        windows[2]->GetViewSet().GetView(n, &r);
        const float own[4] = {7, 7, 8, 8};
        r.SetExtent(own);
        windows[2]->GetViewSet().SetView(n, r);
      }
    }
    ReadAll(list, version);
    ViewWindowRecords_FinishRead();
  };
  // Made by the later conversion: front pane 1, front's width over top's
  // height, front's height over top's height.
  const Box a{-10, -20, 30, 40}, b{-10, 2, 30, 10}, c{-20, 2, 40, 10};

  read(3014);
  for (std::int32_t kind = 1; kind <= 3; ++kind) {
    EXPECT_EQ(box(kind, 4), a) << kind;
    EXPECT_EQ(box(kind, 5), b) << kind;
    EXPECT_EQ(box(kind, 6), c) << kind;
  }
  EXPECT_EQ(box(3, 1), (Box{7, 7, 8, 8})) << "the first three panes stay";

  read(102);
  EXPECT_EQ(box(1, 2), c);
  EXPECT_EQ(box(1, 3), b);
  EXPECT_EQ(box(2, 1), c);
  EXPECT_EQ(box(2, 3), b);
  EXPECT_EQ(box(3, 1), c);
  EXPECT_EQ(box(3, 2), b);
  EXPECT_EQ(box(3, 3), (Box{7, 7, 8, 8}));
  EXPECT_EQ(box(1, 1), a);
  EXPECT_EQ(box(2, 6), c) << "and the later conversion after it";

  read(3015);
  EXPECT_EQ(box(3, 4), (Box{7, 7, 8, 8})) << "a current project's panes are its own";
}

}  // namespace
