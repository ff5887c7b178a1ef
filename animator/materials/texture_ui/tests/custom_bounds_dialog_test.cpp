// The custom bounding box of a map, headless: the box it opens with, the
// refits of its edits, Reset, Cancel and OK through the undo ring, a
// declined keying question, and where the dialog is placed.
#include "animator/materials/texture_ui/custom_bounds_dialog.h"

#include "animator/materials/texture_ui/tests/map_dialog_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/undo_transfers.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/tests/answering_user_double.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/undo_records.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_transfer_services.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/headless/headless_window_system.h"
#include "framework/platform_utilities.h"
#include "framework/view_manager.h"

namespace {

// The map flag that MapRecordEditCustomAlignment leaves set after OK, and clear after Cancel or a
// declined question.
constexpr std::uint32_t kOwnBounds = 1u << 22;

class CustomBoundsTest : public MapDialogTest {
 protected:
  // The base fixture comes first, because the map is created for its group and then hung into that
  // group's texture list.
  void SetUp() override {
    MapDialogTest::SetUp();
    map = MapRecordCreate(&group, 1, 4, 5, 1, nullptr);
    map->cropRect = FWRect(0, 0, 400, 200);
    Element_SetTextureMaps(&group, map);
  }
  // The group lets go of the map before it is freed, so the base teardown finds no pointer to a
  // dead record.
  void TearDown() override {
    Element_SetTextureMaps(&group, nullptr);
    MapRecordFree(map);
    MapDialogTest::TearDown();
  }
  // Animates the map's first size, so that a fit asks how to key it.
  void AnimateSize() {
    ChannelDeclaration folder;
    folder.id = 1000100;
    folder.element = &group;
    Channel* f = Channel_Create(folder);
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = 1000110;
    d.element = &group;
    double at0 = 5, at1 = 6;
    d.defaultValue = &at0;
    Channel* c = Channel_Create(d);
    // Two keys with different values, 5 at time 0 and 6 at time 1, make the size really change
    // over time.
    Channel_InsertKey(c, 0.0, ValueTypeDouble, &at0);
    Channel_InsertKey(c, 1.0, ValueTypeDouble, &at1);
    Element_SetChannels(&group, ChannelList_Append(f, c, f));
    // The folder's count is set by hand to match the one channel appended under it. The two ids
    // written to the map below then tie it to these channels: the folder as a whole, and the
    // scalar as its first projection channel.
    f->descendantCount = 1;
    map->channelFolder = 1000100;
    map->projectionChannels[0] = 1000110;
  }

  MapRecord* map = nullptr;
};

// Each case opens the dialog on a map whose bounds are still empty, and expects the owner's box
// both in the map and as the dialog's default. For a camera's frame map the box is centred on the
// crop size: a height of 300 gives -150 to 150, and a width of 10 - 10 = 0 falls back to 1, giving
// -0.5 to 0.5. The camera's ordinary texture gets the unit square whatever its crop.
TEST_F(CustomBoundsTest, AnEmptyBoxOpensWithTheOwnersAndAFullOneKeepsItsValues) {
  Element camera, material;
  Element_InitFull(&camera, kKindCamera);
  Element_InitFull(&material, kKindMaterial);
  struct Case {
    const char* what;
    Element* owner;
    std::int16_t mapType;
    FWRect crop;
    float want[6];
  } cases[] = {
      {"group", &group, 5, FWRect(0, 0, 400, 200), {0, 0, 0, 4, 2, 6}},
      {"material", &material, 5, FWRect(0, 0, 400, 200), {-100, -100, -100, 100, 100, 100}},
      {"camera frame, no width", &camera, 21, FWRect(10, 0, 10, 300), {-0.5f, -150, 0, 0.5f, 150, 0}},
      {"camera texture", &camera, 5, FWRect(0, 0, 400, 200), {-0.5f, -0.5f, 0, 0.5f, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    MapRecord m;
    m.role = 1, m.projection = 1, m.mapType = c.mapType;
    m.owner = c.owner;
    m.cropRect = c.crop;
    DFWDialogAlignCustom d(&m, 0);
    ASSERT_TRUE(d.Open(600, 100)) << c.what;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(m.bounds.values[i], c.want[i]) << c.what << " " << i;
      EXPECT_EQ(d.DefaultBox()[i], c.want[i]) << c.what << " " << i;
    }
  }
  // A box of its own is shown as it is.
  MapRecord m;
  m.role = 1, m.projection = 1, m.owner = &material;
  const float own[6] = {1, 2, 3, 4, 5, 6.5f};
  std::copy(own, own + 6, m.bounds.values);
  DFWDialogAlignCustom d(&m, 0);
  ASSERT_TRUE(d.Open(600, 100));
  EXPECT_EQ(m.bounds.values[5], 6.5f);
  // Fields 3 to 8 stand for bounds values 0 to 5, so field 8 is value 5 and field 3 is value 0.
  EXPECT_EQ(Field(&d, 8), "6.5") << "field 8 shows the second corner's z";
  EXPECT_EQ(Field(&d, 3), "1");
}

// Uses an origin of 99 as a marker: no box in this test has its centre there, so the marker
// survives only as long as no refit has run.
TEST_F(CustomBoundsTest, EditsRefitOnlyWhenTheValueChangesAndResetPutsTheOwnersBoxBack) {
  map->mapFlags |= kOwnBounds;
  DFWDialogAlignCustom d(map, 0);
  ASSERT_TRUE(d.Open(600, 100));
  // The fit puts the map's origin at the centre of its box.
  map->origin[0] = 99;
  Type(&d, 6, "4");  // the value the field holds
  EXPECT_EQ(map->origin[0], 99) << "the same value does not refit";
  // Field 6 is bounds value 3, the second corner's x. The box now runs from 0 to 10 in x, which
  // puts the centre at 5.
  Type(&d, 6, "10");
  EXPECT_EQ(map->bounds.values[3], 10);
  EXPECT_EQ(map->origin[0], 5) << "a new value refits";

  // The marker is set again so that the refit done by Reset can be told from the one before. The
  // owner's box runs from 0 to 4 in x, hence a centre of 2.
  map->origin[0] = 99;
  d.DoControl(d.ViewMngr().FindViewById(kCustomBoundsReset));
  EXPECT_EQ(map->bounds.values[3], 4);
  EXPECT_EQ(Field(&d, 6), "4");
  EXPECT_EQ(map->origin[0], 2);
}

// The keys are queued before each call, because the call runs the dialog itself and returns only
// once a key has closed it.
TEST_F(CustomBoundsTest, CancelLeavesTheMapAsItWasAndOKKeepsTheBox) {
  // An origin of 7 differs from the fitted 2, so both the restore after Cancel and the later undo
  // can be seen.
  map->origin[0] = 7;
  const MapBounds before = map->bounds;
  Keys({FWKey::kEscape});
  EXPECT_FALSE(MapRecordEditCustomAlignment(map, 600, 100));
  EXPECT_EQ(map->mapFlags & kOwnBounds, 0u);
  EXPECT_TRUE(MapBoundsIsEmpty(map->bounds));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(map->bounds.values[i], before.values[i]);
  EXPECT_EQ(map->origin[0], 7) << "the fit is undone with the flag";

  Keys({FWKey::kReturn});
  EXPECT_TRUE(MapRecordEditCustomAlignment(map, 600, 100));
  EXPECT_NE(map->mapFlags & kOwnBounds, 0u);
  EXPECT_EQ(map->bounds.values[4], 2);
  EXPECT_EQ(map->origin[0], 2);
  // One step takes it all back.
  Undo_PerformStep();
  // Flag, box and origin must come back together; if they were recorded as separate steps, one
  // undo would leave some of them changed.
  EXPECT_EQ(map->mapFlags & kOwnBounds, 0u);
  EXPECT_TRUE(MapBoundsIsEmpty(map->bounds));
  EXPECT_EQ(map->origin[0], 7);
}

// The animated size makes the fit ask its question, and the answer given here turns it down.
// Exactly one question is expected, and both the flag and the bounds must look as if the edit had
// never begun.
TEST_F(CustomBoundsTest, DecliningTheKeysQuestionOpensNoDialogAndLeavesTheFlagClear) {
  AnimateSize();
  user.answer = kAnswerSecond;  // leave the map as it is
  // A dialog would be confirmed by this key; it must stay unread.
  Keys({FWKey::kReturn});
  EXPECT_FALSE(MapRecordEditCustomAlignment(map, 600, 100));
  EXPECT_EQ(user.asked, 1);
  EXPECT_EQ(map->mapFlags & kOwnBounds, 0u);
  EXPECT_TRUE(MapBoundsIsEmpty(map->bounds));
}

// The point is where the dialog's right edge should go. All cases check that the content stays
// within the screen, but the exact place is checked only where it is known: at 600 nothing has to
// move it, and at 20 the content would start left of the screen, so it is held at 0.
TEST_F(CustomBoundsTest, TheDialogIsPlacedLeftOfThePointAndKeptOnItsScreen) {
  const FWRect screen = MainScreenBounds();
  struct Case {
    const char* what;
    std::int32_t x, y;
  } cases[] = {
      {"inside", 600, 100},
      {"bottom right corner", screen.right, screen.bottom},
      {"left edge", 20, 40},
  };
  for (const Case& c : cases) {
    // A map without an owner is enough here, since only the position is looked at.
    MapRecord m;
    m.role = 1, m.projection = 1;
    DFWDialogAlignCustom d(&m, 0);
    ASSERT_TRUE(d.Open(c.x, c.y)) << c.what;
    const FWRect content = d.GetContentRect();
    std::int32_t h = 0, v = 0;
    d.GetPosition(h, v);
    EXPECT_GE(h, screen.left) << c.what;
    EXPECT_GE(v, screen.top) << c.what;
    EXPECT_LE(h + content.Width(), screen.right) << c.what;
    EXPECT_LE(v + content.Height(), screen.bottom) << c.what;
    if (c.x == 600) {
      EXPECT_EQ(h, 600 - content.Width()) << "the right edge at the point";
      EXPECT_EQ(v, 100);
    }
    if (c.x == 20) {
      EXPECT_EQ(h, 0);
    }
  }
}

// Emptiness is about equal corners, not about zeros: 1, 2, 3 given twice is empty, and so is a
// fresh box. A difference on one axis, here z from 3 to 3.5, already makes the box count as
// filled.
TEST(MapBounds, EmptyWhenTheCornersCoincide) {
  MapBounds b;
  EXPECT_TRUE(MapBoundsIsEmpty(b));
  const float same[6] = {1, 2, 3, 1, 2, 3};
  std::copy(same, same + 6, b.values);
  EXPECT_TRUE(MapBoundsIsEmpty(b));
  b.values[5] = 3.5f;
  EXPECT_FALSE(MapBoundsIsEmpty(b));
}

}  // namespace
