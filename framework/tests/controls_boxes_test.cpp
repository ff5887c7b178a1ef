// Boxes, labels and meters: groups, dividers, picture boxes, static texts,
// status bars and progress entries.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/controls/control_support.h"
#include "framework/controls/group.h"
#include "framework/controls/static_text.h"
#include "framework/controls/status_bar.h"
#include "framework/draw/disk_image.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/layout_test_support.h"

namespace {

using Boxes = ControlsTest;

TEST_F(Boxes, GroupsAndDividersTakeTheirSizes) {
  auto* small = Add(new Group);
  // The asked box is 5 by 5; a group grows to at least 60 by 60 from its top left corner, so right
  // and bottom become 10 + 60 = 70.
  small->Create(control, FWRect(10, 10, 15, 15), nullptr, 0, 0);
  EXPECT_EQ(small->GetFrame(), FWRect(10, 10, 70, 70));

  const FWStr<31> title("Bottom");
  auto* titled = Add(new Group);
  titled->Create(control, FWRect(10, 100, 200, 180), &title, Group::kBottomCentre, Group::kEtched);
  // A title at the bottom takes its room from the box, not from the frame: the box ends 5 above
  // the frame's 180, and the title's origin at 178 lies below that edge.
  EXPECT_EQ(titled->GetBoxRect().bottom, 175);
  EXPECT_EQ(titled->GetBoxRect().top, 100);
  EXPECT_EQ(titled->GetTitleOrigin().v, 178);
  const int d = FWControlTextWidth(title);
  // The halves are taken as doubles and cut to an int once at the end. For a text 31 wide this
  // gives 95 + 10 - 15.5 = 89.5, so 89, where integer halves would give 90.
  EXPECT_EQ(titled->GetTitleOrigin().h, int(190 / 2.0 + 10 - d / 2.0));
  // The content lies 2 inside the box, less one at the right and bottom.
  EXPECT_EQ(titled->GetContentRect(), FWRect(12, 102, 197, 172));

  // The longer side decides the direction, and a square counts as vertical. Across the line the
  // divider becomes 2 thick, and along it at least 10 long: the third row, 3 by 1, grows to 10 by
  // 2.
  const struct {
    FWRect asked, frame;
    bool horizontal;
  } dividers[] = {
      {FWRect(0, 0, 100, 1), FWRect(0, 0, 100, 2), true},
      {FWRect(0, 0, 1, 1), FWRect(0, 0, 2, 10), false},
      {FWRect(5, 5, 8, 6), FWRect(5, 5, 15, 7), true},
      {FWRect(5, 5, 6, 80), FWRect(5, 5, 7, 80), false},
  };
  for (const auto& c : dividers) {
    auto* divider = Add(new Divider);
    divider->Create(control, c.asked);
    EXPECT_EQ(divider->GetFrame(), c.frame);
    EXPECT_EQ(divider->IsHorizontal(), c.horizontal);
  }
  // Its hit area is one pixel wider across the line; its corner is outside.
  auto* line = Add(new Divider);
  line->Create(control, FWRect(10, 50, 110, 51));
  // FWPoint takes v before h, so the probes are rows 50 and 51 at column 60, then row 49 just
  // above the line.
  EXPECT_TRUE(line->HitTest(FWPoint(50, 60)));
  EXPECT_TRUE(line->HitTest(FWPoint(51, 60)));
  EXPECT_FALSE(line->HitTest(FWPoint(49, 10)));
}

TEST_F(Boxes, PictureBoxesShowTheirPictureOrTheFallback) {
  LayoutFile file({{300, CompileLayout(R"(view ParentWindow { frame 0 0 200 100
      view PictureBox { frame 10 10 60 30 id 1 picture 0 }
      view PictureBox { frame 10 40 60 60 id 2 picture 131 } })")}});
  ASSERT_TRUE(control->ViewMngr().LoadFromResource(300));
  auto* none = dynamic_cast<PictureBox*>(control->ViewMngr().FindViewById(1));
  auto* ok = dynamic_cast<PictureBox*>(control->ViewMngr().FindViewById(2));
  // A cast gives null for a missing id as well as for a view of another class, so both are checked
  // before they are used.
  ASSERT_TRUE(none && ok);
  EXPECT_EQ(none->GetPicture(), FWFallbackPicture());
  // Null is ruled out first, because a null picture would also differ from the fallback and pass
  // the next check.
  ASSERT_NE(ok->GetPicture(), nullptr);
  EXPECT_NE(ok->GetPicture(), FWFallbackPicture());
  // Framed to the picture with a pixel around it.
  auto* box = Add(new PictureBox);
  // The asked frame of 1 by 1 gives way to the picture's size. A picture 32 wide would give a
  // frame from 100 to 134, with the picture itself from 101 to 133.
  box->Create(control, FWRect(100, 10, 101, 11), 131, Atlas::MakeFourCC("argb"));
  const FWRect p = box->GetPicture()->GetRect();
  EXPECT_EQ(box->GetFrame(), FWRect(100, 10, 102 + p.right, 12 + p.bottom));
  EXPECT_EQ(box->GetPictureRect(), FWRect(101, 11, 101 + p.right, 11 + p.bottom));
}

// Counts its drawings.
class WatchedLabel : public StaticText {
 public:
  // Counts the call and then draws as usual, so the pixel checks still see what a real label
  // paints.
  void Draw(FWDrawContext* context) override {
    ++draws;
    StaticText::Draw(context);
  }
  int draws = 0;
};

TEST_F(Boxes, StaticTextsSizeThemselvesAndAnUnchangedTextDrawsNothing) {
  auto* empty = Add(new StaticText);
  // With no text and a last argument of 0 the frame shrinks to no width and a height of 13. The
  // label made with 2 below keeps the frame it was given.
  empty->Create(control, FWRect(10, 10, 100, 40), nullptr, 0);
  EXPECT_EQ(empty->GetFrame(), FWRect(10, 10, 10, 23));
  EXPECT_EQ(empty->GetTextPoint(), FWPoint(20, 10));
  auto* wrapped = Add(new StaticText);
  wrapped->Create(control, FWRect(10, 50, 100, 90), nullptr, 2);
  EXPECT_EQ(wrapped->GetFrame(), FWRect(10, 50, 100, 90));

  auto* label = Add(new WatchedLabel);
  const FWStr<31> text("Shown");
  // The asked frame is empty, so the width checked next can come from the text alone.
  label->Create(control, FWRect(10, 100, 10, 100), &text, 0);
  label->SetItemId(6);
  EXPECT_EQ(label->GetFrame().Width(), FWControlTextWidth(text));
  FWDrawContext context(control);
  Pixel(12, 105) = 0xFF123456;  // a mark an erase would wipe
  // The label is looked up by the item id set above. Equal text must return before any erase or
  // draw, which both the count and the marked pixel show.
  FWSetStaticTextString(control, 6, text, &context);
  EXPECT_EQ(label->draws, 0);
  EXPECT_EQ(Pixel(12, 105), 0xFF123456u);
  FWSetStaticTextCString(control, 6, "Changed", &context);
  EXPECT_EQ(label->draws, 1);
  EXPECT_STREQ(FWGetStaticText(control, 6).CString(), "Changed");
  EXPECT_EQ(label->GetFrame().Width(), FWControlTextWidth(FWStr<31>("Changed")));
  // A null context is accepted: the text is still stored, here as the number without trailing
  // zeros.
  FWSetStaticTextFloat(control, 6, 0.5, nullptr);
  EXPECT_STREQ(FWGetStaticText(control, 6).CString(), "0.5");
  // Ids of no label answer an empty text and change nothing.
  auto* plain = Add(new FWView);
  // Id 7 belongs to a view that is no label, and id 99 to no view at all.
  plain->SetItemId(7);
  EXPECT_TRUE(FWGetStaticText(control, 7).IsEmpty());
  EXPECT_TRUE(FWGetStaticText(control, 99).IsEmpty());
}

TEST_F(Boxes, StatusBarsClampTheirValueAndFillByTheMaximum) {
  auto* bar = Add(new StatusBar(control, 10, 200));
  // The height is forced to 14 whatever was asked, so the bottom is 24 instead of 30.
  bar->SetFrame(FWRect(10, 10, 114, 30));
  EXPECT_EQ(bar->GetFrame(), FWRect(10, 10, 114, 24));
  const struct {
    // The fill is value * 100 / maximum, cut to an int, where 100 is the width of 104 less 4. The
    // minimum clamps the value but does not shift the fill: 5 becomes 10 and fills 5, and 199
    // gives 99.5, so 99.
    std::int32_t set, value, fill;
  } cases[] = {{50, 50, 25}, {5, 10, 5}, {900, 200, 100}, {199, 199, 99}};
  for (const auto& c : cases) {
    bar->SetValue(c.set);
    EXPECT_EQ(bar->GetValue(), c.value) << c.set;
    EXPECT_EQ(bar->GetFillWidth(), c.fill) << c.set;
  }
  // A maximum of 0 keeps the fill.
  bar->SetValue(50);
  // The fill of 25 comes from 50 of 200 before this call; with a maximum of 0 there is no ratio to
  // work out a new one.
  bar->SetRange(0, 0);
  bar->SetValue(0);
  EXPECT_EQ(bar->GetFillWidth(), 25);
  // Resetting leaves the fill as drawn.
  bar->SetRange(0, 200);
  bar->SetValue(100);
  // Value and fill are separate state: the value drops to 0 while the fill stays at 100 * 100 /
  // 200 = 50.
  bar->ResetValue();
  EXPECT_EQ(bar->GetValue(), 0);
  EXPECT_EQ(bar->GetFillWidth(), 50);
}

TEST_F(Boxes, ProcessesScaleBytesAndPlaceTheirMeter) {
  // The maximum picks the unit, and the value is shown in that same unit. 5000000 / 1048576 is
  // 4.77 MBytes, and 200000 / 1024 is 195.31 KBytes. A maximum of exactly 1024 stays in Bytes
  // without decimals, and units other than Bytes are not scaled.
  const struct {
    const char* units;
    std::int32_t maximum, value;
    const char* label;
    const char* maximumText;
    const char* valueText;
  } cases[] = {
      {"Bytes", 5000000, 1048576, "MBytes", "4.77", "1.00"},
      {"Bytes", 1024, 1000, "Bytes", "1024", "1000"},
      {"Bytes", 200000, 2048, "KBytes", "195.31", "2.00"},
      {"Frames", 5000000, 1048576, "Frames", "5000000", "1048576"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.units) + " " + std::to_string(c.maximum));
    auto* process = Add(new Process(control, "Title", 0, c.maximum, c.units));
    process->SetFrame(FWRect(10, 10, 300, 80));
    process->SetValue(c.value);
    process->Layout();
    EXPECT_STREQ(process->UnitsLabel().CString(), c.label);
    EXPECT_STREQ(process->GetMaximumText().CString(), c.maximumText);
    EXPECT_STREQ(process->GetValueText().CString(), c.valueText);
  }
  // The meter has a fixed size of 165 by 14, set 8 in and 15 down from the area's corner, even
  // where the area is smaller. The area (40, 30, 400, 300) gives the frame (48, 45, 213, 59),
  // while GetArea still answers what was asked.
  for (const FWRect& area : {FWRect(0, 0, 10, 10), FWRect(40, 30, 400, 300), FWRect(-5, 7, 2, 9)}) {
    Process process(control, "T", 0, 10, "Bytes");
    process.SetFrame(area);
    EXPECT_EQ(process.GetFrame(), FWRect(area.left + 8, area.top + 15, area.left + 173, area.top + 29));
    EXPECT_EQ(process.GetArea(), area);
  }
}

}  // namespace

namespace {

TEST_F(Boxes, AMeterInvalidatesOnlyTheStripBetweenTheOldAndTheNewFill) {
  auto* bar = Add(new StatusBar(control, 0, 100));
  bar->SetFrame(FWRect(10, 10, 114, 24));
  const FWNativeWindow native = control->GetNativeWindow();
  // An empty paint clears what creating and placing the bar invalidated, so the area read later
  // comes from SetValue alone.
  ws->BeginPaint(native);
  ws->EndPaint(native);
  bar->SetValue(50);  // fill 0 -> 50
  const FWPixelRect strip = ws->InvalidArea(native);
  EXPECT_EQ(strip.left, 10);
  // The strip ends 4 beyond the new fill of 50, and vertically it lies 2 inside the frame.
  EXPECT_EQ(strip.right, 10 + 50 + 4);
  EXPECT_EQ(strip.top, 12);
  EXPECT_EQ(strip.bottom, 22);
  ws->BeginPaint(native);
  ws->EndPaint(native);
  bar->SetValue(50);  // the same fill: nothing
  EXPECT_TRUE(ws->InvalidArea(native).IsEmpty());
}

TEST_F(Boxes, DrawingStateScopesPutTheStateBackAlsoOnAnException) {
  FWDrawContext context(control);
  context.SetFont(FWFontSpec{1, 9, kFWUnderlineStyle});
  context.SetTextStyle(true);
  context.SetTextItalic(true);
  context.SetTextSize(12);
  context.SetTextFont(2);
  // Each setter replaced its own part of the font; bold and italic were added to the underline
  // instead of replacing it.
  EXPECT_EQ(context.GetFont(), (FWFontSpec{2, 12, kFWUnderlineStyle | kFWBoldStyle | kFWItalicStyle}));
  context.SetTextStyle(false);
  EXPECT_EQ(context.GetFont().style, kFWUnderlineStyle | kFWItalicStyle);

  // The state is noted before the savers exist, with values set by hand above, so a return to mere
  // defaults would not pass.
  const FWFontSpec font = context.GetFont();
  context.SetForeColor(FWColor::RGB(1, 2, 3));
  const FWColor foreNow = context.GetForeColor(), backNow = context.GetBackColor();
  const FWRect clip = context.GetClipRect();
  try {
    FWColorSaver colours(&context);
    FWFontSaver fonts(&context);
    FWClipSaver clips(&context, FWRect(1, 1, 5, 5));
    FWPenModeSaver pen(&context);
    EXPECT_EQ(context.GetClipRect(), FWRect(1, 1, 5, 5));
    context.SetForeColor(kFWWhite);
    context.SetBackColor(kFWBlack);
    context.SetFont(FWFontSpec{0, 20, 0});
    context.SetPenMode(1);
    // Unwinding destroys the savers before the handler runs, so the checks after the catch see the
    // restored state.
    throw std::runtime_error("drawing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(context.GetForeColor(), foreNow);
  EXPECT_EQ(context.GetBackColor(), backNow);
  EXPECT_EQ(context.GetFont(), font);
  EXPECT_EQ(context.GetClipRect(), clip);
  EXPECT_FALSE(context.IsXorMode());
  {
    // The same must hold when a scope ends normally, here with the saver of the fore colour alone.
    FWForeColorSaver only(&context);
    context.SetForeColor(kFWWhite);
  }
  EXPECT_EQ(context.GetForeColor(), foreNow);
}

}  // namespace
