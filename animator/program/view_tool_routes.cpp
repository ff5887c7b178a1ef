/*
 * Sends the 3-D views' tool presses to the code that makes or changes elements. One stateless
 * object is installed in the view tools' slot; the views call it with a tool number and either a
 * picked element or a place in the window. A chain of comparisons picks the handler, and a number
 * that matches none falls through without effect.
 */
#include "animator/program/view_tool_routes.h"

#include "animator/elements/camera_track_pick.h"
#include "animator/elements/effector_tools.h"
#include "animator/elements/force_placement.h"
#include "animator/elements/smoke_placement.h"
#include "animator/program/force_reference_pick.h"
#include "animator/rigging/commands/constraint_commands.h"
#include "animator/scene/bone_chain_tool.h"
#include "animator/shell/tool_modes.h"
#include "animator/views/view_tools.h"

namespace {

constexpr std::int16_t kToolEffector = 160;
constexpr std::int16_t kToolJointChain = 210;
constexpr std::int16_t kToolSmoke = 170;
// The Skin & IK menu's bone tool: every click adds a joint to the chain.
constexpr std::int16_t kToolBoneChain = kToolSkin;
constexpr std::int16_t kToolForce = 290;
// The force dialog's reference mass and area from a rigid body.
constexpr std::int16_t kToolReferencePick = 280;

class ProgramViewTools final : public ViewToolServices {
 public:
  // The effector tool is routed here and in Tool_CreateAt: a picked element gets an effector made
  // for it, an empty place gets a free one.
  void Tool_OperateOnPicked(std::int16_t tool, TWWindowView*, Element* picked) override {
    if (tool == kToolConstraintTarget) ConstraintTargetPicked(picked);
    else if (tool == kToolEffector) EffectorCreateFor(picked);
    else if (tool == kToolReferencePick) ForceReferencePick(picked);
    else if (tool == kToolCameraPick) TrackPick_Apply(picked);
  }
  // A non-null rect means a drag and takes the rectangle handler; with null the point is used. The
  // bone and joint chains ignore rect and work from the point.
  void Tool_CreateAt(std::int16_t tool, TWWindowView* view, FWPoint point, const FWRect* rect) override {
    if (tool == kToolBoneChain) {
      Element_CreateEffectorInView(view, point);
    } else if (tool == kToolJointChain) {
      JointChainClick(view, point);
    } else if (tool == kToolEffector) {
      if (rect) EffectorToolDrag(view, *rect);
      else EffectorToolClick(view, point);
    } else if (tool == kToolSmoke) {
      if (rect) PlaceSmokeInRect(view, *rect);
      else PlaceSmokeAtPoint(view, point);
    } else if (tool == kToolForce) {
      if (rect) ForceCreateInRect(view, *rect);
      else ForceCreateAtPoint(view, point);
    }
  }
  bool View_DragRenderRegion(TWWindowView*, FWPoint, bool) override { return false; }
};

}  // namespace

void ViewToolRoutes_Install() {
  // Static because the slot is handed its address, which must outlive this call.
  static ProgramViewTools tools;
  ViewTools::Install(&tools);
}
