// A light's flare channels under folder 3010 and the choice of no flare, or
// of a flare that cannot be made.
#include "animator/channels/channel.h"
#include "animator/channels/custom_channels.h"
#include "animator/elements/light_flares.h"
#include "animator/elements/tests/light_test_support.h"
#include "animator/scene/element_access.h"

namespace {

using light_test::LightTest;

class LightFlaresTest : public LightTest {
 protected:
  // One flare channel declared the way the plug-ins' are.
  static std::int32_t DeclareFlareChannel(Element* light) {
    // The channel must be added between Begin and End, which set its group, 10, and its folder,
    // 3010. An id of 0 means that nothing was declared.
    CustomChannels_Begin(light, 10, 1, 3010, 0, 90, 30000);
    const double value = 0.5;
    const std::int32_t id = Channel_AddCustom(CustomReal, nullptr, "Brightness", 0, true, false, &value, 0, 0);
    CustomChannels_End();
    return id;
  }
  static Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
};

TEST_F(LightFlaresTest, FolderThreeThousandTenCountsOnlyWithAChannelInIt) {
  LightElement* l = NewLight(kLightSpot);
  EXPECT_FALSE(LightHasFlareChannels(l));
  EXPECT_FALSE(LightHasFlareChannels(nullptr));
  const std::int32_t id = DeclareFlareChannel(l);
  ASSERT_NE(id, 0);
  ASSERT_NE(Find(l, 3010), nullptr);
  EXPECT_EQ(Find(l, id)->group, 10);
  EXPECT_TRUE(LightHasFlareChannels(l));
  // Deleting the group takes out the channel but leaves folder 3010, so the test for flare
  // channels has to look inside the folder.
  Channel_DeleteGroup(l, id);
  ASSERT_NE(Find(l, 3010), nullptr);
  EXPECT_FALSE(LightHasFlareChannels(l)) << "an empty folder";
}

TEST_F(LightFlaresTest, NoFlareDeletesTheFolderAndAFlareThatCannotBeMadeKeepsTheLightAsItWas) {
  LightElement* l = NewLight(kLightSpot);
  const std::int32_t id = DeclareFlareChannel(l);
  // A recognisable non-zero value, so a failed selection that cleared or replaced the flags would
  // show.
  l->flareFlags = 0x5A;
  // No flare gallery: the plug-in cannot be made.
  EXPECT_FALSE(SelectLightFlare(l, 1));
  EXPECT_EQ(l->flareInstance, nullptr);
  EXPECT_EQ(l->flareFlags, 0x5Au);
  ASSERT_NE(Find(l, id), nullptr) << "the old channels are back";
  // The assertion above guarantees a non-empty list, so the walk to the tail starts from a real
  // channel.
  Channel* last = Element_GetChannels(l);
  while (last->next) last = static_cast<Channel*>(last->next);
  EXPECT_EQ(last, Find(l, id)) << "at the end of the light's list";
  // Flare 0 is nothing to create, so making it fails, while selecting it succeeds because no flare
  // is a valid choice.
  EXPECT_FALSE(CreateLightFlare(l, 0));
  EXPECT_TRUE(SelectLightFlare(l, 0));
  EXPECT_EQ(Find(l, 3010), nullptr);
  EXPECT_FALSE(LightHasFlareChannels(l));
}

}  // namespace
