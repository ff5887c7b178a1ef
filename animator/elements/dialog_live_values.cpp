#include "animator/elements/dialog_live_values.h"

#include "animator/elements/camera_dialog.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/shell/drag_routines.h"

namespace {

// The program puts the group, force and smoke dialogs' in front; effectors
// and IK handles have no dialog taking them yet: their live values go nowhere.
class DialogLiveValues final : public DragLiveValueServices {
 public:
  void Dialog_ShowLiveValue(Element* element, std::int32_t valueKind, const double value[3]) override {
    if (Camera_Record(element))
      CameraDialogShowLiveValue(element, valueKind, value[0], value[1], value[2]);
    else if (Light_Record(element))
      LightDialogShowLiveValue(element, valueKind, value);
    else if (LightingStage_Record(element))
      LightingStageDialogShowLiveValue(element, valueKind, value);
  }
};

}  // namespace

void ElementDialogs_InstallLiveValues() {
  static DialogLiveValues liveValues;
  DragLiveValues::Install(&liveValues);
}
