/*
 * Brings windows, menus and the scene into line with a project that was just opened or made.
 * FinishSceneSetUp is the longer path: it sets up the windows, evaluates the scene, places the
 * default camera and light if asked, evaluates again and ends in RefreshAfterProjectLoad, which
 * rebuilds the layout and posts the change messages. Work that belongs to other modules goes
 * through Owners(). Placement writes channel values, so it needs the visible box to be current
 * beforehand and an evaluation afterwards.
 */
#include "animator/files/project_refresh.h"

#include <algorithm>
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/files/project_open_services.h"
#include "animator/files/project_state.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/project_time_ops.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/fw_string.h"
#include "base/user_hooks.h"

namespace {

constexpr std::int16_t kStatusList = 25107;
constexpr std::int16_t kRefreshStatus = 9;
constexpr std::int16_t kTitleList = 25109;
constexpr std::int16_t kRefreshTitle = 16;
constexpr std::int16_t kUnitList = 25108;
constexpr std::int16_t kRefreshUnit = 11;
constexpr std::int32_t kRefreshSteps = 9;
constexpr std::int32_t kRefreshTicks = 60;
constexpr std::uint32_t kAllBits = 0x7fffffff;

// Where the elements stand from the centre of the visible box, in box sizes:
// the camera up and to the front, the light nearer and off the camera's line
// of sight, so that its icon does not cover the middle of the camera's
// picture and the faces the camera sees are lit unequally.
constexpr double kCameraOffset[3] = {1.25, 1.25, 2.5};
// With a box of size 2 centred on the origin the light goes to (0.75, 3, 1.5) and the camera to
// (2.5, 2.5, 5), about 3.4 and 6.1 from the centre.
constexpr double kLightOffset[3] = {0.375, 1.5, 0.75};
constexpr double kCameraZoom = 2.0;

// Falls back to a plain ProjectOpenServices when none is installed, so callers need no null check.
// The slot is asked on each call, so a later installation takes effect at once.
ProjectOpenServices& Owners() {
  static ProjectOpenServices none;
  ProjectOpenServices* installed = ProjectOpen::Get();
  return installed ? *installed : none;
}

void Post(std::int32_t code, std::uint32_t mask, ChangeObject object = nullptr) {
  Element_PostChange(code, object, mask);
}

// An element without a channel of this id is left as it is; SetScalar does the same.
void SetThree(Element* e, std::int32_t id, const double v[3]) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_SetValue(c, ValueTypeThree, v, 5);
}

void SetScalar(Element* e, std::int32_t id, double v) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_SetValue(c, ValueTypeDouble, &v, 5);
}

void Place(Element* e, const double offset[3]) {
  double box[6];
  if (!e || !Owners().VisibleExtents(box)) return;
  const double centre[3] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
  // The longest edge sets the scale. The floor of 1 keeps a flat or single-point box from putting
  // the element on the very point it aims at.
  const double size = std::max({box[3] - box[0], box[4] - box[1], box[5] - box[2], 1.0});
  // Looking at the scene's centre.
  const double position[3] = {centre[0] + offset[0] * size, centre[1] + offset[1] * size,
                              centre[2] + offset[2] * size};
  // A box too large to measure would send the element to infinity.
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(position[i]) || !std::isfinite(centre[i])) return;
  // Position and aim are chosen independently: 0x21 writes the position to channel 1010 and the
  // aim to the scalars 1240, 1250 and 1260. A mode other than 1 or 2 leaves its half untouched.
  const std::uint32_t modes = Element_GetOptionBits(e);
  switch (modes & 0xF) {
    case 1: SetThree(e, 1010, position); break;
    case 2:
      SetScalar(e, 1030, position[0]);
      SetScalar(e, 1040, position[1]);
      SetScalar(e, 1050, position[2]);
      break;
    default: break;
  }
  switch (modes >> 4 & 0xF) {
    case 1: SetThree(e, 1100, centre); break;
    case 2:
      SetScalar(e, 1240, centre[0]);
      SetScalar(e, 1250, centre[1]);
      SetScalar(e, 1260, centre[2]);
      break;
    default: break;
  }
}

// Constraints are evaluated after the elements are updated, and the bounds come last because they
// measure the result of both.
void BringSceneUpToDate() {
  Element_SetChannelTimingAll(2);
  Element_UpdateAll();
  Owners().EvaluateConstraints();
  Owners().ComputeSceneBounds();
}

}  // namespace

void PlaceDefaultCamera(Element* camera) {
  Place(camera, kCameraOffset);
  SetScalar(camera, 1110, 0);
  SetScalar(camera, 2000, kCameraZoom);
}

void PlaceDefaultLight(Element* light) { Place(light, kLightOffset); }

void LookThroughFirstCamera() {
  if (Element* camera = Element_FirstOfKind(kKindCamera)) Owners().MakeViewCamera(camera);
}

void RefreshAfterProjectLoad() {
  ProjectOpenServices& owners = Owners();
  UserFeedbackServices* feedback = UserFeedback::Get();
  {
    BusyCursorScope cursor;
    if (feedback) {
      FWDynamicString status, title, unit;
      status.SetFromStringList(kStatusList, kRefreshStatus);
      title.SetFromStringList(kTitleList, kRefreshTitle);
      unit.SetFromStringList(kUnitList, kRefreshUnit);
      feedback->StatusStackPush(status);
      feedback->User_PushProgressPhase(title, unit, 1, kRefreshSteps, kRefreshTicks);
    }
    // A deferred layout is redrawn in one go and progress jumps to 8; otherwise the rows are
    // rebuilt step by step, counting from 1, with progress following.
    if (owners.RedrawDeferredLayout()) {
      User_SetProgress(8);
    } else {
      const std::int32_t steps = owners.LayoutRebuildSteps();
      for (std::int32_t step = 1; step <= steps; ++step) {
        owners.LayoutRebuildStep(step);
        User_SetProgress(step);
      }
    }
    Post(kChangeRebuildMenu, kAllBits, ChangeNumber(0x8c));
    Post(kChangeRebuildMenu, kAllBits, ChangeNumber(0x91));
    owners.RefreshToolsPalette();
    Time_ClampCurrent();
    if (feedback) {
      feedback->User_PopProgressPhase();
      feedback->User_PopStatus();
    }
  }
  // By now the busy cursor scope has closed and the progress phase and status are popped, so the
  // windows redraw without them.
  owners.RedrawMarkedWindows();
  owners.SavePaletteState();
  owners.AddToRecentFiles(Project_State().locator);
  Post(40, 0x7fffff00);
  Post(35, 0xfffff);
  Post(36, ChangeCode_DefaultMask(36));
  Post(45, 0x3fffffff);
  Post(8, 0x7ffff000, ChangeNumber(4));
  Post(7, 0x7ffff000, ChangeNumber(4));
  Post(1, 0x7ffff000);
  Post(6, 0x7fffff00);
  Post(42, kAllBits);
  Post(10, 0x7fffff00);
  Post(46, kAllBits);
  Post(kChangeRebuildMenu, kAllBits, ChangeNumber(0x12d));
}

void FinishSceneSetUp(bool placeCamera, bool placeLight) {
  ProjectOpenServices& owners = Owners();
  owners.SetUpWindowsForNewProject();
  owners.MarkViewWindowsForRedraw();
  if (placeCamera || placeLight) {
    // Place reads the visible box, so the scene is evaluated before it is asked for. The second
    // call below runs even without placement and takes in whatever channel values were just
    // written.
    BringSceneUpToDate();
    if (placeCamera) PlaceDefaultCamera(Element_FirstOfKind(kKindCamera));
    if (placeLight) PlaceDefaultLight(Element_FirstOfKind(kKindLight));
  }
  BringSceneUpToDate();
  owners.RefreshViewDrawingState();
  RefreshAfterProjectLoad();
  owners.AddToRecentFiles(Project_State().locator);
  Post(6, 0x7fffff00);
  Post(7, 0x7ffff000);
  Post(1, 0x7ffff000, ChangeNumber(4));
  Post(kChangeRebuildMenu, kAllBits, ChangeNumber(0x12d));
}
