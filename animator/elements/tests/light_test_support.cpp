/*
 * Writes solid-colour PNG files for tests and sets up and tears down the light fixture. The owner
 * overrides forward to the light and stage accessors, so links changed through the scene's owner
 * interface and links changed directly by a test reach the same state. SetUp builds on the camera
 * fixture, and TearDown deletes the elements before it removes the light services.
 */
#include "animator/elements/tests/light_test_support.h"
#include "animator/elements/records/lighting_stage_record.h"

#include "animator/channels/channel_values.h"
#include "animator/elements/light_services.h"
#include "animator/handoff/light_render_services.h"
#include "animator/scene/selection_set.h"
#include "animator/shell/light_display_services.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace light_test {

std::string WriteSolidPng(const std::string& path, int width, int height, std::uint32_t rgb) {
  // Widening before multiplying keeps the byte count out of int arithmetic; 32 by 16 gives 2048
  // bytes.
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
  for (std::size_t p = 0; p < rgba.size(); p += 4) {
    // Each cast keeps the low eight bits, so 0xFF8000 becomes 255, 128, 0 and bits above the 24
    // are dropped.
    rgba[p] = std::uint8_t(rgb >> 16), rgba[p + 1] = std::uint8_t(rgb >> 8), rgba[p + 2] = std::uint8_t(rgb);
    rgba[p + 3] = 255;
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(width), png.height = png_uint_32(height);
  png.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows. A failed write marks the test failed but does not
  // stop it, so the path is returned regardless.
  EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr)) << path;
  return path;
}

Element* LightOwners::Light_LinkedElement(Element* light) { return LightOrStageGetMaster(light); }
void LightOwners::Light_SetLinkedElement(Element* light, Element* linked) { LightOrStageSetMaster(light, linked); }
Element* LightOwners::Light_ElementReference(Element* light, int32_t n) { return LightGetSmokeReference(light, n); }
void LightOwners::Light_SetElementReference(Element* light, int32_t n, Element* element) {
  LightSetSmokeReference(light, n, element);
}
void LightOwners::SelectionSet_ForgetReferences(Atlas::ObjectNode* set, bool recordUndo) {
  // The cast is unchecked: the node must really be a SelectionSet.
  LightsForgetSelectionSet(static_cast<SelectionSet*>(set), recordUndo);
}

LightTest::LightTest() = default;
LightTest::~LightTest() = default;

void LightTest::SetUp() {
  CameraTest::SetUp();
  // Follows the base SetUp so that the light-aware owners are the ones left installed.
  SceneOwners::Install(&lightOwners_);
  Lights_Install();
}

void LightTest::TearDown() {
  ElementList_DeleteAll();
  Lights_Uninstall();
  LightRender::Install(nullptr);
  LightDisplays::Install(nullptr);
  CameraTest::TearDown();
}

void LightTest::SetScalar(Element* e, std::int32_t id, double value) {
  // An id the element has no channel for is silently ignored.
  if (Channel* c = ChannelById(e, id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
}

void LightTest::SetPoint(Element* e, std::int32_t id, double x, double y, double z) {
  const double v[3] = {x, y, z};
  if (Channel* c = ChannelById(e, id)) Channel_StoreValue(c, KeyAll, ValueTypeThree, v);
}

std::vector<std::int32_t> LightTest::ChannelIds(Element* e) {
  std::vector<std::int32_t> ids;
  for (Channel* c = Element_GetChannels(e); c; c = Channel_Next(c)) ids.push_back(c->id);
  return ids;
}

}  // namespace light_test
