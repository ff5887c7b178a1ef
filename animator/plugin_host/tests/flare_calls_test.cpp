// The flare instance calls against the kit's flare.plf: what 'SETF' and
// 'GENF' carry, as the plug-in reads them through the shared records, and
// the area it paints.
#include <cmath>
#include <map>
#include <sstream>

#include "animator/channels/curves/project_time.h"
#include "animator/channels/tests/channel_test_support.h"
#include "animator/channels/view_projection_services.h"
#include "animator/display/drawing/display_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/tests/plugin_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/tests/scene_test_support.h"
#include "framework/draw/image_buffer.h"

namespace plugin_test {
namespace {

using channel_test::AppendChannel;
using scene_test::MockElements;
using ::testing::_;
using ::testing::Return;

// Lets a test move the view's near limit. The default of 0.25 lies well below the light's depth of
// 10, so the calls go out unless a test raises it.
class MinimumDouble : public DisplayRenderServices {
 public:
  double GetViewMinimumValue() override { return minimum; }
  double minimum = 0.25;
};

// A fixed projection: it records the point it was asked for.
class ProjectionDouble : public ViewProjectionServices {
 public:
  bool View_ProjectPoint(ViewRecord*, const double point[3], double* h, double* v) override {
    // Each call replaces the last point, and the fixed result is written even when the answer is
    // false, so a caller has only the return value to tell it that projection failed.
    asked.assign(point, point + 3);
    *h = 250, *v = 110;
    return projects;
  }
  std::vector<double> asked;
  bool projects = true;
};

// Each logged field: its name and the numbers after it.
using Fields = std::map<std::string, std::vector<double>>;
// Splits the log lines of one selector into named lists. A word that strtod consumes whole is a
// number and joins the latest name; other words start a new name. "SETF rect 10 20 210 420" gives
// rect four values. A name seen twice keeps adding to the same list, so tests empty the log before
// the call they examine.
Fields Parse(const std::vector<std::string>& log, const std::string& prefix) {
  Fields fields;
  for (const std::string& line : log) {
    // The added space stops a longer word that merely begins with the prefix from matching.
    if (line.rfind(prefix + " ", 0) != 0) continue;
    std::istringstream in(line.substr(prefix.size()));
    std::string word, name;
    while (in >> word) {
      char* end = nullptr;
      const double value = std::strtod(word.c_str(), &end);
      if (*end == '\0')
        fields[name].push_back(value);
      else
        name = word;
    }
  }
  return fields;
}

// Two lights share the scene: light_ owns the flare instance, and master_ holds other attributes
// that a test can redirect to. The element, display and projection services are replaced by
// doubles for the length of one test.
class FlareCallTest : public PlugInHostTest {
 protected:
  void SetUp() override {
    PlugInHostTest::SetUp();
    Scene_Start();
    Time_ResetDefaults();
    Elements::Install(&elements_);
    DisplayRender::Install(&minimum_);
    ViewProjection::Install(&projection_);
    // Each light is its own attribute source unless a test says otherwise, so master_ stays out of
    // the results by default.
    ON_CALL(elements_, LightGetAttributeSource(_, _)).WillByDefault(::testing::ReturnArg<0>());
    Element_InitFull(&light_, kKindLight);
    Element_InitFull(&master_, kKindLight);
    TransformRecord t;
    Element_CopyMatrixCache(&light_, &t);
    // Row 3 of a matrix is its translation, which puts the light at (1, 2, 10). The depth of 10
    // drives the flare scale and the view minimum cases.
    t.m[kWorldMatrixIndex].m[3][0] = 1, t.m[kWorldMatrixIndex].m[3][1] = 2, t.m[kWorldMatrixIndex].m[3][2] = 10;
    // Matrix 8 gets a different x, so a field built from it (7 + 0.5 = 7.5) cannot be confused
    // with one built from the world matrix (1 + 0.5 = 1.5).
    t.m[8].m[3][0] = 7;
    Element_SetMatrixCache(&light_, t);
    Value(&light_, 2170, 3);
    Value(&light_, 2040, 0.75);
    Value(&light_, 2020, 12);
    // These values differ from anything on light_, so a field shows which light it was read from.
    Value(&master_, 2010, 50);
    Value(&master_, 2000, 20);
    Value(&master_, 2030, 0.5);
    const std::uint8_t argb[4] = {255, 10, 20, 30};
    AppendChannel(&master_, ChannelColour, 2050, nullptr, argb, CurveLinear, ValueTypeColour);
    view_.scale = 200;
    view_.aspect = 1.25f;
    view_.viewMatrix.m[3][0] = 0.5;  // the view is shifted: the matrices show it
    // The frame does not start at zero, so a missing offset shows: it spans 400 by 200 from (20,
    // 10).
    frame_.Set(20, 10, 420, 210);
    instance_ = Load("flare.plf");
  }
  // Plug-ins go first, while the lights and services they may use still exist. The channel
  // pointers are cleared after the lists are freed, and the services are uninstalled because the
  // doubles are members that die with the fixture.
  void TearDown() override {
    PlugInFreeAll();
    for (Element* e : {&light_, &master_}) {
      ChannelList_Free(Element_GetChannels(e));
      Element_SetChannels(e, nullptr);
    }
    Elements::Install(nullptr);
    DisplayRender::Install(nullptr);
    ViewProjection::Install(nullptr);
    Scene_Stop();
    PlugInHostTest::TearDown();
  }
  static void Value(Element* e, std::int32_t id, double v) { AppendChannel(e, ChannelScalar, id, nullptr, &v); }
  // The instance is tied to light_ and put in the plug-in list. Tests do not free it themselves;
  // PlugInFreeAll in TearDown does the releasing.
  PlugInInstance* Load(const char* name) {
    const fs::path file = Install(name, name);
    const Atlas::FS_Locator location(file.c_str());
    const std::int32_t library = PlugInLibraryFor(kPlugInKindFlare, location);
    EXPECT_NE(library, 0);
    PlugInInstance* instance = PlugInInstanceNew(kPlugInKindFlare, location, library, PlugInHostCallbackFlare,
                                                 &light_, kPlugInCreatorFlare, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance);
    return instance;
  }

  ::testing::NiceMock<MockElements> elements_;
  MinimumDouble minimum_;
  ProjectionDouble projection_;
  Element light_, master_;
  ViewRecord view_;
  FWRect frame_;
  PlugInInstance* instance_ = nullptr;
};

using V = std::vector<double>;

TEST_F(FlareCallTest, SetFlareCarriesTheLightAndTheViewInItsFields) {
  // Only attributes 3 and 4 are redirected. Colour and cone then come from master_, while
  // intensity, v656 and the flare size still come from light_, so both paths are checked in one
  // call.
  ON_CALL(elements_, LightGetAttributeSource(&light_, 3)).WillByDefault(Return(&master_));
  ON_CALL(elements_, LightGetAttributeSource(&light_, 4)).WillByDefault(Return(&master_));
  EXPECT_CALL(elements_, LightGetRangeMode(&master_)).WillRepeatedly(Return(true));
  TakeLog();
  ASSERT_TRUE(PlugInCallSetFlare(instance_, &light_, view_, frame_, 11, 0.5));
  const Fields f = Parse(TakeLog(), "SETF");
  // Frame 11 arrives as 10: the caller counts from one, the plug-in from zero.
  EXPECT_EQ(f.at("frame"), V{10});
  EXPECT_EQ(f.at("time"), V{0.5});
  EXPECT_NEAR(f.at("duration").at(0), 1 / 30.0, 1e-9);
  // The record's order is top, left, bottom, right, unlike the FWRect constructor's left, top,
  // right, bottom.
  EXPECT_EQ(f.at("rect"), (V{10, 20, 210, 420}));
  EXPECT_EQ(f.at("size"), V{200});
  EXPECT_EQ(f.at("aspectsize"), V{250});
  // Horizontal comes first here: (20 + 420) / 2 = 220 and (10 + 210) / 2 = 110.
  EXPECT_EQ(f.at("centre"), (V{220, 110}));
  EXPECT_EQ(f.at("half"), V{0.5});
  EXPECT_EQ(f.at("colour"), (V{255, 10, 20, 30}));
  EXPECT_EQ(f.at("intensity"), V{0.75});
  EXPECT_EQ(f.at("v656"), V{12});
  EXPECT_EQ(f.at("flaresize"), V{3});
  EXPECT_EQ(f.at("flarescale"), V{60});  // 200 x 3 / depth 10
  EXPECT_EQ(f.at("cone"), V{50});
  EXPECT_EQ(f.at("inner"), V{30});  // range mode: outer less inner
  EXPECT_EQ(f.at("v696"), V{0.5});
  EXPECT_EQ(f.at("s704"), V{200});
  EXPECT_EQ(f.at("scalebysize"), V{1});
  EXPECT_EQ(f.at("aspect"), V{1.25});
  EXPECT_EQ(f.at("one"), V{1});
  EXPECT_EQ(f.at("zero"), (V{0, 0}));
  EXPECT_EQ(projection_.asked, (V{1, 2, 10}));
  EXPECT_EQ(f.at("position"), (V{1, 2, 10}));
  EXPECT_EQ(f.at("position2"), (V{1, 2, 10}));
  // The distance is measured after the view's shift, so x is 1 + 0.5 = 1.5, with y 2 and z 10,
  // about 10.31.
  const double distance = std::sqrt(1.5 * 1.5 + 4 + 100);
  for (const char* p : {"projected", "projected2"}) {
    ASSERT_EQ(f.at(p).size(), 3u);
    // The projected point is sent relative to the frame's corner: 250 - 20 = 230 and 110 - 10 =
    // 100.
    EXPECT_EQ(f.at(p)[0], 230);
    EXPECT_EQ(f.at(p)[1], 100);
    EXPECT_NEAR(f.at(p)[2], distance, 1e-6);
  }
  EXPECT_EQ(f.at("target"), (V{1, 2, 9}));  // less the light's z axis
  EXPECT_EQ(f.at("target2"), (V{1, 2, 9}));
  // The view's matrix with its y axis negated, three times.
  const V flipped{1, -0, 0, 0, 0, -1, 0, 0, 0, -0, 1, 0, 0.5, -0, 0, 1};
  // Negative and positive zero compare equal, so the negated zeros in the y column do not matter
  // to this check.
  for (const char* m : {"view0", "view1", "view2"}) EXPECT_EQ(f.at(m), flipped) << m;
  EXPECT_EQ(f.at("lightview"), (V{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5, 2, 10, 1}));
  EXPECT_EQ(f.at("lightrotation"), (V{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(f.at("lightview9"), (V{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7.5, 0, 0, 1}));
}

// light_ has its own intensity of 0.75 and v656 of 12, so the expected 1 and 0 prove that the
// preview flag overrides the channels instead of filling gaps.
TEST_F(FlareCallTest, APreviewWithoutLightAttributesSendsWhiteAndFixedSettings) {
  TakeLog();
  ASSERT_TRUE(PlugInCallSetFlare(instance_, &light_, view_, frame_, 1, 0, true));
  const Fields f = Parse(TakeLog(), "SETF");
  EXPECT_EQ(f.at("colour"), (V{255, 255, 255, 255}));
  EXPECT_EQ(f.at("intensity"), V{1});
  EXPECT_EQ(f.at("v656"), V{0});
  EXPECT_EQ(f.at("cone"), V{45});
  EXPECT_EQ(f.at("inner"), V{40});
  EXPECT_EQ(f.at("v696"), V{0});
  EXPECT_EQ(f.at("flaresize"), V{3}) << "the light's own flare size stays";
}

TEST_F(FlareCallTest, SetFlareIsSentOnlyBeyondTheViewMinimumAndWhereTheViewProjects) {
  struct Case {
    double minimum;
    bool projects;
    bool sent;
  };
  // The light's depth is 10. A minimum of 9.99 lets it through, but exactly 10 does not, so the
  // test is strictly greater. The last case has a low minimum, leaving the failed projection as
  // the only reason to refuse.
  for (const Case& c : {Case{9.99, true, true}, Case{10, true, false}, Case{12, true, false}, Case{1, false, false}}) {
    minimum_.minimum = c.minimum;
    projection_.projects = c.projects;
    TakeLog();
    EXPECT_EQ(PlugInCallSetFlare(instance_, &light_, view_, frame_, 1, 0), c.sent) << c.minimum;
    EXPECT_EQ(Parse(TakeLog(), "SETF").count("frame"), c.sent ? 1u : 0u) << c.minimum;
  }
}

TEST_F(FlareCallTest, GenerateFlarePaintsTheAreaOfTheImageAndNothingElse) {
  for (const std::int32_t depth : {32, 8}) {
    ImageBuffer image(FWRect(0, 0, 60, 50), depth);
    image.Allocate();
    ASSERT_TRUE(image.HasPixels());
    const std::int32_t bytes = image.GetBytesPerPixel();
    std::memset(image.GetPixels(), 0, std::size_t(image.GetRowBytes()) * 50);
    const FWRect area(10, 5, 30, 15);  // left, top, right, bottom
    // Marks the area's top left pixel, at row 5, column 10. The plug-in logs 7 as its first byte
    // only if the pointer it receives starts at the area and not at the image.
    image.GetPixels()[5 * image.GetRowBytes() + 10 * bytes] = 7;
    TakeLog();
    ASSERT_TRUE(PlugInCallGenerateFlare(instance_, image, area)) << depth;
    const Fields f = Parse(TakeLog(), "GENF");
    EXPECT_EQ(f.at("depth"), V{double(depth)});
    EXPECT_EQ(f.at("first"), V{7}) << "the area's first pixel";
    EXPECT_EQ(f.at("rowbytes"), V{double(image.GetRowBytes())});
    EXPECT_EQ(f.at("area"), (V{5, 10, 15, 30}));
    EXPECT_EQ(f.at("maximum"), V{255});
    // The image began as zeros, so inside the area only 255 counts as painted, and outside it any
    // other value than zero is stray. Columns stop at 60 pixels, so padding at the end of a row is
    // not examined.
    std::int32_t painted = 0, stray = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60 * bytes; ++x) {
        const std::uint8_t b = image.GetPixels()[y * image.GetRowBytes() + x];
        const bool inside = y >= 5 && y < 15 && x >= 10 * bytes && x < 30 * bytes;
        (inside ? painted : stray) += inside ? (b == 255) : (b != 0);
      }
    // Ten rows of twenty pixels, counted in bytes: with one byte a pixel that is 200, and deeper
    // pixels must have all their bytes set.
    EXPECT_EQ(painted, 10 * 20 * bytes) << depth;
    EXPECT_EQ(stray, 0) << depth;
  }
}

TEST_F(FlareCallTest, AnAreaOutsideTheImageIsNotSent) {
  ImageBuffer image(FWRect(0, 0, 60, 50), 32);
  image.Allocate();
  ImageBuffer empty;
  TakeLog();
  // The first area passes the right edge by one (61 against 60) while its bottom of 50 just fits,
  // the second starts left of the image, and the third has no width. None is clipped to fit; each
  // is refused.
  for (const FWRect& area : {FWRect(50, 40, 61, 50), FWRect(-1, 0, 10, 10), FWRect(10, 10, 10, 20)})
    EXPECT_FALSE(PlugInCallGenerateFlare(instance_, image, area));
  EXPECT_FALSE(PlugInCallGenerateFlare(instance_, empty, FWRect(0, 0, 1, 1)));
  // The log was emptied before the loop, so this one check covers all four refusals.
  EXPECT_TRUE(Parse(TakeLog(), "GENF").empty());
}

TEST_F(FlareCallTest, APlugInWithoutFlareSelectorsFailsUnreported) {
  // The file is loaded through the same flare kind and callback as the fixture's own plug-in, so
  // the difference lies in the selectors it answers.
  PlugInInstance* cube = Load("cube.plm");
  ImageBuffer image(FWRect(0, 0, 4, 4), 32);
  image.Allocate();
  EXPECT_FALSE(PlugInCallSetFlare(cube, &light_, view_, frame_, 1, 0));
  EXPECT_FALSE(PlugInCallGenerateFlare(cube, image, FWRect(0, 0, 4, 4)));
  // A false result is the only sign of failure; a caller must not count on the user having been
  // alerted.
  EXPECT_TRUE(feedback_.alerts.empty());
}

}  // namespace
}  // namespace plugin_test
