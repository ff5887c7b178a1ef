// The colour button: its frame, its swatch and title, the picker on a
// click, colours dragged between buttons, its layout record and the access
// by item id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "base/files/serial_stream.h"
#include "framework/controls/color_button.h"
#include "framework/drag_drop.h"
#include "framework/tests/controls_test_support.h"
#include "framework/tests/gallery/gallery_builder.h"

namespace {

class ColorButtons : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    FWCreateDragSource();
  }
  void TearDown() override {
    FWDeleteDragSource();
    ControlsTest::TearDown();
  }
  ColorButton* Make(FWRect frame, std::uint32_t color, std::int32_t id) {
    auto* button = new ColorButton;
    button->Create(control, frame, color);
    button->SetItemId(id);
    Add(button);
    button->SetVisible(true);
    return button;
  }
  FWPixelPoint P(int h, int v) const { return {h + 10, v + 10}; }
  FWColor ColourAt(int h, int v) const { return FWColor::FromWord(Pixel(h, v)).WithAlpha(255); }
};

TEST_F(ColorButtons, ASmallFrameGrowsTo15AndTheSwatchFillsTheInside) {
  ColorButton* tiny = Make(FWRect(20, 20, 25, 25), 0xFF204080, 1);
  EXPECT_EQ(tiny->GetFrame(), FWRect(20, 20, 35, 35));
  ColorButton* wide = Make(FWRect(100, 20, 140, 44), 0xFF204080, 2);
  EXPECT_EQ(wide->GetFrame(), FWRect(100, 20, 140, 44));
  {
    FWDrawContext c(control);
    wide->Draw(&c);
  }
  // Two pixels in is the black outline, then the colour (its alpha unused).
  EXPECT_EQ(ColourAt(102, 30), kFWBlack);
  EXPECT_EQ(ColourAt(120, 32), FWColor::RGB(0x20, 0x40, 0x80));
  EXPECT_EQ(ColourAt(103, 23), FWColor::RGB(0x20, 0x40, 0x80));
}

// The title's top row of ink is the text's own (its shadow lies one pixel
// down and right); its pixel farthest from the swatch is the text colour.
TEST_F(ColorButtons, TheTitleIsBlackOnLightColoursAndLightOnDarkOnes) {
  struct Case {
    std::uint32_t color;
    FWColor text;
  } cases[] = {{0xFFC8C8C8, kFWBlack}, {0xFF141414, FWGetStandardColor(1)}};
  for (const Case& k : cases) {
    ColorButton* button = Make(FWRect(100, 100, 180, 130), k.color, 3);
    button->SetTitle(FWStr<31>("Wg"));
    button->Layout();
    {
      FWDrawContext c(control);
      button->Draw(&c);
    }
    const FWColor swatch = FWColor::FromWord(k.color).WithAlpha(255);
    auto distance = [&](const FWColor& p) { return std::abs(p.red - swatch.red) + std::abs(p.green - swatch.green); };
    int top = -1;
    for (int v = 104; v < 126 && top < 0; ++v)
      for (int h = 104; h < 176; ++h)
        if (!(ColourAt(h, v) == swatch)) top = v;
    ASSERT_GE(top, 0) << std::hex << k.color;
    FWColor strongest = swatch;
    for (int h = 104; h < 176; ++h)
      if (distance(ColourAt(h, top)) > distance(strongest)) strongest = ColourAt(h, top);
    EXPECT_TRUE(strongest.IsNear(k.text, 40)) << std::hex << k.color << " " << strongest.Word();
    button->Unlink();
    delete button;
  }
}

TEST_F(ColorButtons, TheDropHighlightTintsTheColour) {
  EXPECT_EQ(ColorButton::LightTint(0xFF5A1EFF), FWColor::RGB(200, 180, 255, 0));
  EXPECT_EQ(ColorButton::DarkTint(0xFF5A1EFF), FWColor::RGB(30, 10, 85, 0));
  ColorButton* button = Make(FWRect(100, 100, 140, 130), 0xFF5A1EFF, 4);
  FWDragBundle bundle;
  bundle.AddScrap(FWNewColorScrap(0xFF000000));
  button->DragEnter(FWPoint(110, 110), &bundle);
  // The first stroke runs from (l, b - 2) up to (l, t), l and t 3 in.
  EXPECT_EQ(ColourAt(103, 110), FWColor::RGB(200, 180, 255));
  EXPECT_EQ(ColourAt(104, 125), FWColor::RGB(30, 10, 85));
  button->DragLeave(FWPoint(110, 110), &bundle);
  EXPECT_EQ(ColourAt(103, 110), FWColor::RGB(0x5A, 0x1E, 0xFF));
}

TEST_F(ColorButtons, AColourDraggedOntoAnotherButtonIsTakenAndOntoItselfChangesNothing) {
  ColorButton* from = Make(FWRect(100, 100, 140, 130), 0xFF102030, 6);
  ColorButton* to = Make(FWRect(200, 100, 240, 130), 0xFFFFFFFF, 7);
  // The press leaves the button while held: the drag takes the queued moves.
  ws->InjectMouseMove(Native(control), P(210, 110));
  ws->InjectButtonUp(Native(control), P(210, 110));
  Click(from, 110, 110, {At(110, 110, true), At(150, 110, true)});
  ws->EndPointerScript();
  EXPECT_EQ(to->GetColor(), 0xFF102030u);
  EXPECT_EQ(control->notices, std::vector<std::int32_t>{7});
  EXPECT_EQ(ColorButton::DragSource(), nullptr);

  // Out and back onto itself: no highlight and the colour as it was.
  {
    FWDrawContext c(control);
    to->Draw(&c);
  }
  const FWColor before = ColourAt(203, 110);
  ws->InjectMouseMove(Native(control), P(220, 112));
  ws->InjectButtonUp(Native(control), P(220, 112));
  Click(to, 210, 110, {At(210, 110, true), At(250, 110, true)});
  ws->EndPointerScript();
  EXPECT_EQ(to->GetColor(), 0xFF102030u);
  EXPECT_EQ(ColourAt(203, 110), before);
  // The drop lands on the button itself: taken, the same colour, no picker.
  EXPECT_EQ(control->notices, (std::vector<std::int32_t>{7, 7}));
}

TEST_F(ColorButtons, OnlyAFourByteColourItemIsTaken) {
  ColorButton* button = Make(FWRect(100, 100, 140, 130), 0xFF00FF00, 8);
  class ShortScrap : public FWDragScrap {
   public:
    Atlas::FourCC GetType() const override { return Atlas::MakeFourCC("ARGB"); }
    void GetData(const void** bytes, std::uint32_t* length) const override {
      *bytes = data_;
      *length = 2;
    }

   private:
    std::uint8_t data_[2] = {1, 2};
  };
  FWDragBundle cut;
  cut.AddScrap(new ShortScrap);
  button->Drop(&cut);
  FWDragBundle none;
  button->Drop(&none);
  EXPECT_EQ(button->GetColor(), 0xFF00FF00u);
  EXPECT_TRUE(control->notices.empty());
  FWDragBundle good;
  good.AddScrap(FWNewColorScrap(0x11223344));
  button->Drop(&good);
  EXPECT_EQ(button->GetColor(), 0x11223344u);
}

TEST_F(ColorButtons, AHiddenButtonTakesNoDropsAndAGoneOneLeavesNoArea) {
  ColorButton* button = Make(FWRect(100, 100, 140, 130), 0, 9);
  EXPECT_EQ(FWFindDropReceiver(FWPoint(110, 110), control), static_cast<FWDragReceiver*>(button));
  button->SetVisible(false);
  EXPECT_EQ(FWFindDropReceiver(FWPoint(110, 110), control), nullptr);
  button->SetVisible(true);
  button->SetFrame(FWRect(300, 100, 340, 130));
  EXPECT_EQ(FWFindDropReceiver(FWPoint(110, 110), control), nullptr);
  EXPECT_NE(FWFindDropReceiver(FWPoint(110, 310), control), nullptr);
  button->Unlink();
  delete button;
  EXPECT_EQ(FWFindDropReceiver(FWPoint(110, 310), control), nullptr);
}

TEST_F(ColorButtons, TheLayoutRecordAndTheAccessByItemId) {
  // The gallery's layout names a colour and a prompt.
  ASSERT_TRUE(BuildGallery(control));
  control->ViewMngr().ShowTree();
  std::uint32_t color = 0;
  FWGetColorButtonColor(&color, control, kGalleryColorButtonId);
  EXPECT_EQ(color, 0xFF004080u);
  auto* button = dynamic_cast<ColorButton*>(control->ViewMngr().FindViewById(kGalleryColorButtonId));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(std::string(button->GetPrompt().CString()), "Background");
  EXPECT_TRUE(button->ShowsAlpha());

  button->SetShowsAlpha(false);
  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  out.SetLayoutFormat(2);
  button->WriteTo(out);
  out.FinishWriting();
  FWMemoryStream& bytes = out.Stream();
  GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  ColorButton copy;
  copy.ReadFrom(in);
  EXPECT_EQ(copy.GetColor(), 0xFF004080u);
  EXPECT_FALSE(copy.ShowsAlpha());
  EXPECT_EQ(std::string(copy.GetPrompt().CString()), "Background");
  EXPECT_EQ(copy.GetFrame(), button->GetFrame());

  // Setting stores without a notice; a missing id reads opaque black.
  EXPECT_TRUE(FWSetColorButtonColor(control, kGalleryColorButtonId, 0xFF010203, nullptr));
  FWGetColorButtonColor(&color, control, kGalleryColorButtonId);
  EXPECT_EQ(color, 0xFF010203u);
  EXPECT_TRUE(control->notices.empty());
  EXPECT_FALSE(FWSetColorButtonColor(control, 999, 0, nullptr));
  FWGetColorButtonColor(&color, control, 999);
  EXPECT_EQ(color, 0xFF000000u);
  FWGetColorButtonColor(&color, control, 1);  // a check box
  EXPECT_EQ(color, 0xFF000000u);
}

}  // namespace
