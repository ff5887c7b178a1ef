/*
 * Checks what happens to a scene once a project is set up or loaded: the default camera and light
 * are placed from the visible box, the layout rows are rebuilt and changes are posted. ViewsDouble
 * supplies the box and records the rebuild steps, while the tests read placements from channel
 * constants and posted codes from the change queue. Both the installed services and the queue are
 * global, so the fixture sets and clears them around each test.
 */
#include "animator/files/project_refresh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/files/project_open_services.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"

using namespace project_test;

namespace {

class ViewsDouble : public ProjectOpenServices {
 public:
  bool VisibleExtents(double box[6]) override {
    std::copy(extents, extents + 6, box);
    return true;
  }
  double extents[6] = {-1, 0, -1, 1, 2, 1};
  void AddToRecentFiles(const Atlas::FS_Locator&) override { ++recent; }
  std::int32_t LayoutRebuildSteps() override { return 8; }
  // Steps are numbered from 1 up to and including the 8 that LayoutRebuildSteps answers.
  void LayoutRebuildStep(std::int32_t step) override { steps.push_back(step); }
  int recent = 0;
  std::vector<std::int32_t> steps;
};

Channel* Add(Element* e, std::int16_t kind, std::int32_t id) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.element = e;
  Channel* c = Channel_Create(d);
  // The list that ChannelList_Append returns is stored back into the element, which is how even
  // its first channel gets there.
  Element_SetChannels(e, ChannelList_Append(Element_GetChannels(e), c, nullptr));
  return c;
}

Atlas::Vector3 Constant(Channel* c) {
  VectorValue* v = Channel_VectorPart(c);
  return {v->xCurve.constant, v->yCurve.constant, v->zCurve.constant};
}

double Distance(const Atlas::Vector3& a, const Atlas::Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class ProjectRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjectOpen::Install(&views_);
    ChangeQueue_Clear();
  }
  void TearDown() override {
    ProjectOpen::Install(nullptr);
    ChangeQueue_Clear();
  }
  // Empties the queue while collecting, so a second call would find only what was posted since.
  std::vector<std::int32_t> Codes() {
    std::vector<std::int32_t> codes;
    ChangeMessage m;
    while (ChangeQueue_TakeNext(&m)) codes.push_back(m.code);
    return codes;
  }
  ViewsDouble views_;
  PlainKinds kinds_{{kKindCamera, kKindLight}};
};

TEST_F(ProjectRefreshTest, ANewCameraAndLightAreAimedAtTheSceneTheCameraFartherOff) {
  Element* camera = kinds_.Add(kKindCamera);
  Element* light = kinds_.Add(kKindLight);
  Channel* cameraPosition = Add(camera, ChannelThree, 1010);
  Channel* cameraAim = Add(camera, ChannelThree, 1100);
  Channel* zoom = Add(camera, ChannelScalar, 2000);
  Channel* lightX = Add(light, ChannelScalar, 1030);
  Channel* lightY = Add(light, ChannelScalar, 1040);
  Channel* lightZ = Add(light, ChannelScalar, 1050);
  Channel* lightAim = Add(light, ChannelThree, 1100);
  Element_SetOptionBlock(camera, 0x11);
  Element_SetOptionBlock(light, 0x12);
  // Comes after the channels have been added, because the placement is written into them.
  FinishSceneSetUp(true, true);

  // The middle of the box in ViewsDouble: x from -1 to 1 gives 0, y from 0 to 2 gives 1, z from -1
  // to 1 gives 0.
  const Atlas::Vector3 centre{0, 1, 0};
  EXPECT_EQ(Constant(cameraAim).x, centre.x);
  EXPECT_EQ(Constant(cameraAim).y, centre.y);
  EXPECT_EQ(Constant(lightAim).y, centre.y);
  // The light keeps its position in three scalar channels, where the camera has a single channel
  // of three parts.
  const Atlas::Vector3 lightAt{Channel_ScalarPart(lightX)->valueCurve.constant,
                               Channel_ScalarPart(lightY)->valueCurve.constant,
                               Channel_ScalarPart(lightZ)->valueCurve.constant};
  EXPECT_GT(Distance(lightAt, centre), 0.5);
  EXPECT_GT(Distance(Constant(cameraPosition), centre), Distance(lightAt, centre));
  EXPECT_EQ(Channel_ScalarPart(zoom)->valueCurve.constant, 2.0);
  EXPECT_GE(views_.recent, 1);
}

TEST_F(ProjectRefreshTest, TheRefreshRebuildsTheLayoutRowsAndPostsItsChangesInOrder) {
  RefreshAfterProjectLoad();
  EXPECT_EQ(views_.steps, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // Order and repeats both count: code 47 is expected twice at the start and once more at the end.
  EXPECT_EQ(Codes(), (std::vector<std::int32_t>{47, 47, 40, 35, 36, 45, 8, 7, 1, 6, 42, 10, 46, 47}));
}

// Views zoomed out to the limit of a double give a box whose size is no
// number: the camera and light keep where they stood rather than going to
// infinity, from which no picture or matrix comes back.
TEST_F(ProjectRefreshTest, ABoxTooLargeToMeasurePlacesNothing) {
  const double huge = std::numeric_limits<double>::max();
  const double box[6] = {-huge, -huge, -huge, huge, huge, huge};
  // The width of this box is max - (-max), which overflows to infinity, although each of its six
  // numbers is finite. Checking the corners alone would therefore not catch it.
  std::copy(box, box + 6, views_.extents);
  Element* camera = kinds_.Add(kKindCamera);
  Channel* position = Add(camera, ChannelThree, 1010);
  Channel* aim = Add(camera, ChannelThree, 1100);
  Element_SetOptionBlock(camera, 0x11);
  PlaceDefaultCamera(camera);
  PlaceDefaultLight(camera);
  for (const Atlas::Vector3& v : {Constant(position), Constant(aim)}) {
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(v.z, 0);
  }
}

}  // namespace
