// Movies from the analysis window: each press of its play button opens a
// window of its own, sized round the picture and its controller.
#include "animator/palettes/tw_display_playback.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "animator/media/vid_cache_registry.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_output.h"
#include "animator/media/vid_registry.h"
#include "animator/palettes/tw_display_analyze.h"
#include "animator/scene/change_queue.h"
#include "animator/palettes/tests/image_display_fixture.h"
#include "base/fourcc.h"
#include "framework/application.h"
#include "framework/draw/image_buffer.h"
#include "framework/qt_view.h"
#include "framework/view_manager.h"

namespace {

namespace fs = std::filesystem;
using VideoImage::Vid_FileLocator;

// Writes small movies and collects the playback windows that are in the display list.
class PlaybackTest : public ImageDisplayTest {
 protected:
  // Ten frames of w x h.
  Atlas::FS_Locator Movie(const std::string& name, int w, int h) {
    Atlas::FS_Locator file((folder / name).c_str());
    file.SetKind(Atlas::MakeFourCC("MooV"));
    ImageBuffer frame(FWRect(0, 0, w, h), 32);
    frame.Allocate();
    {
      // The block ends the output's life before the locator is returned, so callers get a file
      // that is no longer being written.
      VideoImage::Vid_Output output(file);
      for (int n = 0; n < 10; ++n) {
        // The frame number goes into the green byte in steps of 20. The last of the ten has 180,
        // which still fits the byte, so all the frames differ.
        for (int y = 0; y < h; ++y) std::fill_n(frame.Row32(y), w, 0xFF000000u | std::uint32_t(n * 20) << 8);
        output.WriteFrame(frame, 1.0f);
      }
    }
    return file;
  }
  static std::vector<TWDisplayPlayback*> Playing() {
    std::vector<TWDisplayPlayback*> windows;
    // List positions start at 1. The analysis window is in the same list, and the cast drops it.
    for (std::int16_t n = 1; n <= DisplayWindowCount(); ++n)
      if (auto* w = dynamic_cast<TWDisplayPlayback*>(FindDisplayWindow(DisplayWindowIdAt(n)))) windows.push_back(w);
    return windows;
  }
};

TEST_F(PlaybackTest, EachPressOfPlayOpensAWindowRoundThePicture) {
  ASSERT_TRUE(ImageShowAnalysisWindow(Vid_FileLocator(Movie("ten.mov", 320, 240), false)));
  // The first window opened stands at position 1, ahead of the playback windows that the button
  // adds.
  auto* analysis = dynamic_cast<TWDisplayAnalyze*>(FindDisplayWindow(DisplayWindowIdAt(1)));
  ASSERT_NE(analysis, nullptr);
  ASSERT_TRUE(analysis->IsMovie());
  FWView* play = analysis->FindControl(10013);
  ASSERT_NE(play, nullptr);
  analysis->DoControl(play);
  // Pressed again while the first movie is open: the second press must not reuse or replace that
  // window.
  analysis->DoControl(play);
  const std::vector<TWDisplayPlayback*> windows = Playing();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_NE(windows[0], windows[1]);
  for (TWDisplayPlayback* w : windows) {
    const FWRect content = w->GetContentRect();
    // The window is 2 wider and 22 higher than the 320 x 240 picture, which leaves room for the
    // controller.
    EXPECT_EQ(content.Width(), 322);
    EXPECT_EQ(content.Height(), 262);
    EXPECT_TRUE(w->MovieLoaded());
    EXPECT_TRUE(w->MovieView()->Playing());
    EXPECT_STREQ(w->GetTitle().CString(), "ten.mov");
    EXPECT_FALSE(w->IsCloseBoxEnabled());
  }
}

TEST_F(PlaybackTest, AMovieThatCannotBeOpenedPlaysNothing) {
  const std::string name = "a-movie-name-of-well-over-thirty-characters.mov";
  Atlas::FS_Locator missing((folder / name).c_str());
  missing.SetKind(Atlas::MakeFourCC("MooV"));
  auto* w = new TWDisplayPlayback(Vid_FileLocator(missing, false));
  // Without a picture only the fixed extra width of 2 is left.
  EXPECT_EQ(w->GetContentRect().Width(), 2);
  EXPECT_FALSE(w->Play());
  // This is true although Play has just failed, so it says that loading was tried, not that there
  // is a movie to play.
  EXPECT_TRUE(w->MovieLoaded());
  EXPECT_EQ(std::string(w->GetTitle().CString()), name.substr(0, 30));

  // Cut by characters: thirty two-byte letters stay whole.
  std::string accented;
  // Forty letters of two bytes each. The title keeps thirty of them, which are 60 bytes; a cut by
  // bytes would keep half as many.
  for (int i = 0; i < 40; ++i) accented += "\u00e9";
  Atlas::FS_Locator other((folder / (accented + ".mov")).c_str());
  other.SetKind(Atlas::MakeFourCC("MooV"));
  auto* cut = new TWDisplayPlayback(Vid_FileLocator(other, false));
  EXPECT_EQ(std::string(cut->GetTitle().CString()), accented.substr(0, 60));
}

}  // namespace
