// Gradient and graph controls (and the colour slider) named in window
// layouts: the factories make the gradient control and the slider, their
// statements reach their fields, and the dump gives the same bytes back.  A
// graph control has no factory: a layout naming one makes no view there.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/files/serial_stream.h"
#include "base/fw_string.h"
#include "framework/controls/color_slider.h"
#include "framework/controls/gradient_control.h"
#include "framework/tests/headless_fixture.h"
#include "framework/tests/layout_test_support.h"
#include "framework/view_factory.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace {

const char* const kCurveLayout = R"(
    view ParentWindow {
        frame 0 0 400 300
        view GradientControl { frame 10 10 210 50 id 3 rows 3 thin markers 3506 3507 0 0 }
        view GradientControl { frame 220 10 250 200 id 4 }
        view GraphControl { frame 10 60 200 180 id 5 background 0 plot 5 6 105 56 color 0 128 255 255 options 2 }
        view GraphControl { frame 10 190 240 290 id 6 }
        view ColorSlider { frame 250 220 390 238 id 7 type 4 range 0 4 1 steps 401 }
    }
)";

class CurveControlsLayout : public HeadlessTest {
 protected:
  FWWindow* Open(int id) {
    auto* w = new FWWindow(0);
    EXPECT_TRUE(w->Create(nullptr, id));
    return w;
  }
};

void ExpectDefaultGradient(const GradientData& g) {
  ASSERT_EQ(g.count, 2);
  EXPECT_FLOAT_EQ(g.keys[0].position, 0);
  EXPECT_FLOAT_EQ(g.keys[1].position, 1);
  EXPECT_FLOAT_EQ(g.keys[1].component[1], 1);
}

TEST_F(CurveControlsLayout, ALayoutMakesBothControlsWithTheirSettings) {
  const std::vector<std::uint8_t> bytes = CompileLayout(kCurveLayout);
  LayoutFile file({{128, bytes}});
  FWWindow* w = Open(128);
  FWViewMngr& m = w->ViewMngr();

  auto* ramp = dynamic_cast<GradientControl*>(m.FindViewById(3));
  ASSERT_NE(ramp, nullptr);
  EXPECT_EQ(ramp->GetFrame(), FWRect(10, 10, 210, 50));
  EXPECT_EQ(ramp->GetMarkerRows(), 3);
  EXPECT_FALSE(ramp->HasThickFrame());
  EXPECT_TRUE(ramp->GetDrawImmediate());
  ExpectDefaultGradient(ramp->Gradient());

  auto* tall = dynamic_cast<GradientControl*>(m.FindViewById(4));
  ASSERT_NE(tall, nullptr);
  EXPECT_EQ(tall->GetMarkerRows(), 1);
  EXPECT_TRUE(tall->HasThickFrame());
  EXPECT_FALSE(tall->Layout().horizontal);

  EXPECT_EQ(m.FindViewById(5), nullptr);
  EXPECT_EQ(m.FindViewById(6), nullptr);

  auto* slider = dynamic_cast<ColorSlider*>(m.FindViewById(7));
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetType(), 4);
  EXPECT_FLOAT_EQ(slider->GetMaximum(), 4);
  EXPECT_FLOAT_EQ(slider->GetValue(), 1);
  EXPECT_FLOAT_EQ(slider->GetStep(), 0.01f);
  EXPECT_NE(slider->Ramp(), nullptr);  // laid out from its frame

  FWStr<63> name;
  ramp->GetClassName(name);
  EXPECT_EQ(std::string(name.CString()), "GradientControl");
}

// The statements come back from the bytes, and the bytes from the dump; a
// record holding another curve than the default one is dumped raw.
TEST_F(CurveControlsLayout, TheDumpCompilesToTheSameBytes) {
  const std::vector<std::uint8_t> bytes = CompileLayout(kCurveLayout);
  const std::optional<std::string> dumped = DumpLayout(bytes);
  ASSERT_TRUE(dumped);
  for (const char* statement : {"rows 3", "thin", "markers 3506 3507 0 0", "background 0", "plot 5 6 105 56",
                                "color 0 128 255 255", "options 2", "type 4", "range 0 4 1", "steps 401"})
    EXPECT_NE(dumped->find(statement), std::string::npos) << statement << "\n" << *dumped;
  EXPECT_EQ(dumped->find("view GradientControl raw"), std::string::npos) << *dumped;
  EXPECT_EQ(CompileLayout(*dumped), bytes) << *dumped;

  EXPECT_ANY_THROW(CompileLayout(R"(view ParentWindow { frame 0 0 9 9 view GradientControl { rows 4 } })"));
  EXPECT_ANY_THROW(CompileLayout(R"(view ParentWindow { frame 0 0 9 9 view GraphControl { curve 1 } })"));
}

// A control written by the program (three keys) reads back through the
// factory by its class name.
TEST_F(CurveControlsLayout, AStoredControlIsMadeAgainByItsClassName) {
  GradientControl ramp;
  ramp.SetFrame(FWRect(0, 0, 100, 20));
  std::int32_t index = -1;
  ASSERT_TRUE(ramp.Gradient().InsertKey(0.25f, &index));
  ramp.SetMarkerRows(2);
  FWStr<63> name;
  ramp.GetClassName(name);
  const ObjectFactory<FWView>* factory = FindViewFactory(name);
  ASSERT_NE(factory, nullptr);

  GlobalSerialStream out(nullptr, 0, SerialStream::kWriting);
  ramp.WriteTo(out);
  out.FinishWriting();
  FWMemoryStream& bytes = out.Stream();
  GlobalSerialStream in(bytes.Data(), std::uint32_t(bytes.GetSize()), SerialStream::kReading);
  std::unique_ptr<FWView> made(factory->Create());
  auto* read = dynamic_cast<GradientControl*>(made.get());
  ASSERT_NE(read, nullptr);
  read->ReadFrom(in);
  EXPECT_EQ(read->GetMarkerRows(), 2);
  ASSERT_EQ(read->Gradient().count, 3);
  EXPECT_FLOAT_EQ(read->Gradient().keys[1].position, 0.25f);
  EXPECT_EQ(FindViewFactory(FWStr<63>("GraphControl")), nullptr);
}

}  // namespace
