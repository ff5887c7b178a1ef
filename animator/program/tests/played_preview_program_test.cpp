// What a world view's Play draws in the started program: the groups the
// views show, also those made from the Gallery menu, which no evaluation
// had marked before the preview.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/files/project_state.h"
#include "animator/handoff/preview_settings.h"
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/program/tests/simulation_road.h"
#include "animator/program/tests/started_program.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/change_messages.h"
#include "animator/shell/gallery_menu.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "animator/views/preview_renderer.h"
#include "animator/views/shade_rec.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_preview.h"
#include "framework/draw/image_buffer.h"
#include "framework/idle.h"

namespace {

namespace fs = std::filesystem;

// The preview's picture of its third frame, taken while it plays, then the
// playback stopped (or after a bound of looks, when it never gets there).
class TakeThirdFrame : public FWIdleTimer {
 public:
  void Fire() override {
    TWWindowView* view = Preview_Window();
    if (!view) return;
    if (gProjectTime.currentFrame == 3 && picture.empty()) {
      auto* engine = dynamic_cast<Engine3D::TriD_ZDepth*>(view->GetShadeRec().GetEngine());
      if (const ImageBuffer* image = engine ? engine->GetFrameImage() : nullptr) {
        for (int y = 0; y < image->Height(); ++y)
          picture.insert(picture.end(), image->Row32(y), image->Row32(y) + image->Width());
      }
    }
    if (!picture.empty() || ++looks > 100000) view->StopPreview();
  }
  std::vector<std::uint32_t> picture;
  int looks = 0;
};

class PlayedPreview : public started_program::StartedProgram {
 protected:
  // The third frame of a Play in the top view, drawn with the options word.
  std::vector<std::uint32_t> PlayedFrame(std::int32_t viewOptions) {
    GetPreviewRendererSettings().viewOptions = viewOptions;
    gProjectTime.currentFrame = 1;
    TakeThirdFrame take;
    FWIdleTimer::Start(&take, 1);
    simulation_road::PressPlay();
    FWIdleTimer::Stop(&take);
    EXPECT_EQ(Preview_Window(), nullptr) << "the playback stopped";
    return take.picture;
  }
};

TEST_F(PlayedPreview, AGroupFromTheGalleryMenuIsDrawnInEveryPlayedFrame) {
  fs::copy_file(fs::path(GANDRY_MODULE_DIR) / "Gandry.plm", sockets_ / "Gandry.plm");
  fs::copy_file(fs::path(GANDRY_MODULE_DIR) / "Gandry.rsc", sockets_ / "Gandry.rsc");
  ASSERT_TRUE(Start()->Started());
  feedback_.answer = kAnswerSecond;
  files_.next = (scratch_ / "played.prj").string();
  Menu(1);
  ASSERT_TRUE(Project_State().open);
  const std::int32_t entry = PlugInGetGallery(PlugInGalleryId::kModel)->IndexOfName(FWStr<255>("Gandry.plm"));
  ASSERT_GT(entry, 0);
  started_program::PlugInDialogOK ok;
  FWIdleTimer::Start(&ok, 10);
  GalleryMenu_Command(kMenuList, std::int16_t(entry));
  FWIdleTimer::Stop(&ok);
  for (const auto& a : feedback_.alerts) ADD_FAILURE() << a.second;
  ASSERT_NE(Element_FirstOfKind(kKindGroup), nullptr);
  App_ProcessAllChangeMessages();

  gProjectTime.framesPerSecond = 24;
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = 1;
  gProjectTime.rangeLast = 10;
  GetPreviewSettings().loop = false;
  const std::vector<std::uint32_t> withGroups = PlayedFrame(-1);
  const std::vector<std::uint32_t> withoutGroups = PlayedFrame(~std::int32_t(1 << 2));
  GetPreviewRendererSettings() = PreviewRendererSettings{};
  ASSERT_FALSE(withGroups.empty());
  ASSERT_EQ(withGroups.size(), withoutGroups.size());
  // The group's pixels: where the frame with groups differs from the one
  // drawn without them (the grid, icons and labels are the same in both).
  std::size_t differing = 0;
  for (std::size_t i = 0; i < withGroups.size(); ++i) differing += withGroups[i] != withoutGroups[i];
  EXPECT_GT(differing, 100u) << "the played frame shows the shape";
  Menu(5);
}

}  // namespace
