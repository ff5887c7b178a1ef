// Cameras made by their kind routines through the project file's camera
// list: saved and read back by the project reader, with the channels a new
// camera declares.
#include "animator/elements/tests/camera_test_support.h"
#include "animator/channels/curves/timing.h"
#include "animator/files/camera_chunks.h"
#include "base/files/strm_memory_stream.h"

namespace {

using camera_test::CameraTest;

// The list FORM's body, without its header.
void Body(Atlas::Strm_MemoryStream& form, Atlas::Strm_MemoryStream& body) {
  body.Write(form.Data() + 12, form.Size() - 12);
  body.SetPosition(0);
}

TEST_F(CameraTest, ACameraSavedAndReadBackKeepsItsSettingsAndChannels) {
  CameraElement* c = NewCamera();
  c->renderBackgroundMaps = 0;
  c->ownFilmFormat = 1;
  c->filmFormat.width = 320;
  c->filmFormat.height = 240;
  c->filmFormat.filmPreset = 0;
  c->filmFormat.filmWidth = 4.0 / 3;
  c->filmFormat.filmHeight = 1;
  c->renderOptionBits = 1;
  Element_SetDisplayOption(c, 2, false);
  WithValue(ChannelById(c, 2000), 2.0);
  std::uint8_t background[4] = {255, 0, 64, 128};
  Channel_StoreValue(ChannelById(c, 3070), KeyAll, ValueTypeColour, background);
  Atlas::Strm_MemoryStream saved;
  WriteCameraList(saved);

  ElementList_DeleteAll();
  Atlas::Strm_MemoryStream body;
  Body(saved, body);
  ReadCameraList(body, body.Size(), 4500);
  CameraElement* back = Camera_Record(Element_FirstOfKind(kKindCamera));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->renderBackgroundMaps, 0);
  EXPECT_TRUE(Element_HasDisplayOption(back, 1));
  EXPECT_FALSE(Element_HasDisplayOption(back, 2));
  EXPECT_EQ(back->filmFormat.width, 320);
  EXPECT_EQ(back->filmFormat.filmPreset, 0);
  EXPECT_DOUBLE_EQ(back->filmFormat.filmWidth, 4.0 / 3);
  EXPECT_EQ(back->renderOptionBits, 1u);
  // One copy of each channel: the file's list replaced the new camera's.
  std::int32_t lenses = 0;
  for (Channel* ch = Element_GetChannels(back); ch; ch = Channel_Next(ch)) lenses += ch->id == 2000;
  EXPECT_EQ(lenses, 1);
  ASSERT_NE(ChannelById(back, 3070), nullptr);
  std::uint8_t colour[4] = {};
  ChannelTiming atStart;
  ChannelTiming_Init(&atStart, 2, TimingNoStoreBit, 0, 0.0, 0);
  Channel_Evaluate(ChannelById(back, 3070), &atStart, ValueTypeColour, colour);
  EXPECT_EQ((std::vector<int>{colour[1], colour[2], colour[3]}), (std::vector<int>{0, 64, 128}));
  EXPECT_EQ(ChannelById(back, 2000)->handler, &CameraLensChannelHandler);
}

}  // namespace
