// Drags between the views of the program, on injected pointer events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/drag_drop.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/headless_fixture.h"

namespace {

using Atlas::MakeFourCC;

// Owns its bytes. GetData lends a pointer into the string, good only while the scrap lives.
class BytesScrap : public FWDragScrap {
 public:
  BytesScrap(Atlas::FourCC type, std::string bytes) : type_(type), bytes_(std::move(bytes)) {}
  Atlas::FourCC GetType() const override { return type_; }
  void GetData(const void** bytes, std::uint32_t* length) const override {
    *bytes = bytes_.data();
    *length = std::uint32_t(bytes_.size());
  }

 private:
  Atlas::FourCC type_;
  std::string bytes_;
};

// Writes "name.event" into a log that both receivers share, so one list shows the order of calls
// across A and B.
class LogReceiver : public FWDragReceiver {
 public:
  LogReceiver(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
  void DragEnter(FWPoint, FWDragBundle*) override { Note("Enter"); }
  void DragWithin(FWPoint, FWDragBundle*) override {
    Note("Within");
    // Runs inside the drag, so a test can look at cursor and grab or change the registrations
    // while the drag is under way.
    if (onWithin) onWithin();
  }
  void DragLeave(FWPoint, FWDragBundle*) override { Note("Leave"); }
  void Drop(FWDragBundle* bundle) override {
    Note("Drop");
    dropped = bundle;
  }
  std::function<void()> onWithin;
  FWDragBundle* dropped = nullptr;

 private:
  void Note(const char* what) { log_->push_back(name_ + "." + what); }
  std::string name_;
  std::vector<std::string>* log_;
};

// Runs whole drags without a user. The injected press reaches the window's handler, which calls
// FWDoDragDrop, and that call takes the queued moves and the release before it returns its answer.
// A gesture must therefore be queued completely before DispatchAll runs.
class DragDrop : public HeadlessTest::WithWindow {
 protected:
  void SetUp() override {
    HeadlessTest::WithWindow::SetUp();
    bundle.AddScrap(new BytesScrap(MakeFourCC("TEXT"), "x"));
    // Pressing in the window starts the drag, as a source view does.
    window->onEvent = [this](FWEvent* e) {
      if (e->kind == kMouseDownEvent) answer = FWDoDragDrop(e, window, &bundle);
    };
  }
  void TearDown() override {
    // The registrations point at members of this fixture, so they go before it does. This also
    // runs for receivers that a test never registered or already removed, so unregistering must
    // tolerate both.
    for (LogReceiver* r : {&a, &b}) FWUnregisterDropArea(r);
    HeadlessTest::WithWindow::TearDown();
  }
  // The pixel of a window's local point (h, v).
  FWPixelPoint P(int h, int v) const {
    // Adds the window's origin, then scales and cuts to whole pixels: at origin 0 and scale 1.5,
    // the local 25 becomes 37.
    const float s = GetScreenScale();
    return {int(float(h + window->GetOriginH()) * s), int(float(v + window->GetOriginV()) * s)};
  }
  // Presses at `from`, moves through `moves` and releases at the last one.
  void Drag(FWPixelPoint from, const std::vector<FWPixelPoint>& moves, FWNativeWindow in = 0) {
    // Moves and release can go to another window, but the press stays with the fixture's window,
    // whose handler starts the drag.
    const FWNativeWindow n = in ? in : Native(window);
    ws->InjectButtonDown(Native(window), from);
    for (FWPixelPoint p : moves) ws->InjectMouseMove(n, p);
    // Needs at least one move, since the release happens at the last one.
    ws->InjectButtonUp(n, moves.back());
    DispatchAll();
  }
  std::vector<std::string> drops;
  LogReceiver a{"A", &drops}, b{"B", &drops};
  FWDragBundle bundle;
  // Stays -1 until a drag has returned, so a drag that never ran cannot pass for an answer of 0 or
  // 2.
  std::int32_t answer = -1;
};

TEST_F(DragDrop, EntersMovesLeavesAndDropsInOrder) {
  FWRegisterDropArea(&a, window, FWRect(10, 10, 50, 50));
  FWRegisterDropArea(&b, window, FWRect(60, 10, 100, 50));
  std::vector<bool> dropCursor;
  std::vector<FWNativeWindow> grabs;
  a.onWithin = [&] {
    dropCursor.push_back(ws->CurrentImageCursor() != 0);
    grabs.push_back(ws->PointerGrab());
  };
  // The press is outside both areas. The move to (20, 20) gives only Enter, the one to (25, 25)
  // Within, and the one to (70, 20) leaves A and enters B. The release gives Drop without a Leave
  // before it.
  ws->InjectButtonDown(Native(window), P(200, 200));
  ws->InjectMouseMove(Native(window), P(20, 20));
  ws->InjectMouseMove(Native(window), P(25, 25));
  ws->InjectKeyDown(FWKey::kEscape);  // does not cancel
  ws->InjectKeyUp(FWKey::kEscape);
  ws->InjectMouseMove(Native(window), P(70, 20));
  ws->InjectButtonUp(Native(window), P(70, 20));
  DispatchAll();
  EXPECT_EQ(drops, (std::vector<std::string>{"A.Enter", "A.Within", "A.Leave", "B.Enter", "B.Drop"}));
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(b.dropped, &bundle);
  // Over a receiver the drop cursor shows; the drag puts the arrow back.
  EXPECT_EQ(dropCursor, std::vector<bool>{true});
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);
  // The main frame holds the pointer for the drag only.
  EXPECT_EQ(grabs, std::vector<FWNativeWindow>{ws->MainWindow()});
  EXPECT_EQ(ws->PointerGrab(), 0u);
  // Nothing of the drag is remembered after it.
  EXPECT_EQ(FWCurrentDragBundle(), nullptr);
  EXPECT_EQ(FWCurrentDropHover(), nullptr);
}

TEST_F(DragDrop, WhereTheDropLands) {
  struct Case {
    const char* name;
    FWRect areaA, areaB;
    FWPixelPoint release;
    std::vector<std::string> expected;
  };
  // In the edge case h is exactly the area's left side, 10, while v is well inside, so only the
  // edge rule keeps A from being entered.
  const Case cases[] = {
      {"overlap: the first registered wins", FWRect(10, 10, 50, 50), FWRect(20, 20, 60, 60), P(30, 30),
       {"A.Enter", "A.Drop"}},
      {"an area's edge is outside", FWRect(10, 10, 50, 50), FWRect(0, 0, 0, 0), P(10, 30), {}},
      {"outside every area", FWRect(10, 10, 50, 50), FWRect(60, 10, 100, 50), P(150, 150), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drops.clear();
    answer = -1;
    FWRegisterDropArea(&a, window, c.areaA);
    FWRegisterDropArea(&b, window, c.areaB);
    Drag(P(200, 200), {c.release});
    EXPECT_EQ(drops, c.expected);
    EXPECT_EQ(answer, 2);  // released over a window that takes drops
    // Both go after each case, because the order of registration decides who wins an overlap in
    // the next one.
    FWUnregisterDropArea(&a);
    FWUnregisterDropArea(&b);
  }
}

TEST_F(DragDrop, ASecondAreaReplacesTheFirstEvenInAnotherWindow) {
  auto* other = new TestWindow(&log, "o", {0, 0, 95, 200});
  FWRegisterDropArea(&a, window, FWRect(10, 10, 50, 50));
  FWRegisterDropArea(&a, other, FWRect(10, 10, 50, 50));
  // The same points are dragged twice. In the first window nothing answers, as the later
  // registration took A away from it, and in the other window A does.
  Drag(P(200, 200), {P(20, 20)});
  EXPECT_TRUE(drops.empty());
  Drag(P(200, 200), {P(20, 20)}, Native(other));
  EXPECT_EQ(drops, (std::vector<std::string>{"A.Enter", "A.Drop"}));
  // The registration goes before the window it names is deleted.
  FWUnregisterDropArea(&a);
  delete other;
}

TEST_F(DragDrop, AReceiverUnregisteredDuringTheDragIsNotCalledAgain) {
  FWRegisterDropArea(&a, window, FWRect(10, 10, 50, 50));
  FWRegisterDropArea(&b, window, FWRect(60, 10, 100, 50));
  // A removes itself from within its own callback, so the drag must not touch A after that call
  // returns. Moving on to B therefore logs no "A.Leave".
  a.onWithin = [&] { FWUnregisterDropArea(&a); };
  Drag(P(200, 200), {P(20, 20), P(25, 25), P(70, 20)});
  EXPECT_EQ(drops, (std::vector<std::string>{"A.Enter", "A.Within", "B.Enter", "B.Drop"}));
}

TEST_F(DragDrop, NoDropOutsideTheWindowsThatTakeDrops) {
  // No window has a drop area: the release is no drop.
  Drag(P(200, 200), {P(20, 20)});
  EXPECT_EQ(answer, 0);
  // Leaving a receiver for a point outside every area shows no drop effect.
  FWRegisterDropArea(&a, window, FWRect(10, 10, 50, 50));
  // Releasing at (150, 150) answers 2 in WhereTheDropLands, where no receiver had been entered.
  // The 0 here comes from having left A first.
  Drag(P(200, 200), {P(20, 20), P(150, 150)});
  EXPECT_EQ(drops, (std::vector<std::string>{"A.Enter", "A.Leave"}));
  EXPECT_EQ(answer, 0);
}

TEST(DragBundle, ScrapsByTypeAndPreview) {
  FWDragBundle bundle;
  bundle.AddScrap(new BytesScrap(MakeFourCC("TEXT"), "one"));
  bundle.AddScrap(new BytesScrap(MakeFourCC("matl"), "m"));
  // Replaces the first TEXT scrap instead of adding a third entry, and leaves the order matl,
  // TEXT.
  bundle.AddScrap(new BytesScrap(MakeFourCC("TEXT"), "two"));
  ASSERT_EQ(bundle.Count(), 2u);
  EXPECT_EQ(bundle.At(0)->GetType(), MakeFourCC("matl"));  // the replaced type moves to the end
  const void* bytes = nullptr;
  std::uint32_t length = 0;
  bundle.FindScrap(MakeFourCC("TEXT"))->GetData(&bytes, &length);
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), length), "two");
  EXPECT_EQ(bundle.FindScrap(MakeFourCC("keys")), nullptr);
  EXPECT_FALSE(bundle.HasScrap(MakeFourCC("keys")));

  ImageBuffer image(FWRect(0, 0, 4, 3), 32);
  // One marked pixel, so that the preview is checked for content as well as for size.
  image.Row32(1)[2] = 0xFF123456;
  bundle.SetDragImage(&image);
  ASSERT_NE(bundle.GetDragImage(), nullptr);
  EXPECT_EQ(bundle.GetDragImage()->GetRect(), image.GetRect());
  EXPECT_EQ(bundle.GetDragImage()->Row32(1)[2], 0xFF123456u);
  bundle.SetDragImage(nullptr);
  EXPECT_EQ(bundle.GetDragImage(), nullptr);
  bundle.Clear();
  EXPECT_EQ(bundle.Count(), 0u);
}

TEST(DropCursor, HotSpotOnTheArrowTip) {
  const FWCursorImage image = FWDropCursorImage();
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  EXPECT_EQ(image.hotSpot, (FWPixelPoint{16, 8}));
  // Row 8, column 16 of the 32-wide image is the hot spot itself, and it must be opaque black.
  EXPECT_EQ(image.argb[8 * 32 + 16], 0xFF000000u);
}

}  // namespace
