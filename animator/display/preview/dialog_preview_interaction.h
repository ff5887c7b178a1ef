#pragma once
// What the user does with a dialog preview besides looking at it: the
// options menu (244 with its sub-menus 245 engine, 246 interaction, 247
// options, 248 normals), the projection button, switching the engine, the
// mouse gestures that zoom, pan, fit and orbit, and the drag protocol with
// which a dialog moves something while the preview follows.  Commands are
// (menu << 16) | item.
#include <cstdint>

#include "animator/display/preview/dialog_preview.h"
#include "base/fw_rect.h"
#include "base/math/matrix4.h"
#include "framework/resource_popup_menus.h"

class FWOpMenu;
class FWPopupMenu;
class FWUserOp;
class Translator;
class TransRotator;
struct DragFrame;

constexpr std::int32_t kPreviewMenu = 244, kPreviewEngineMenu = 245, kPreviewInteractionMenu = 246,
                       kPreviewOptionsMenu = 247, kPreviewNormalsMenu = 248, kPreviewProjectionMenu = 217;

constexpr std::int32_t PreviewCommand(std::int32_t menu, std::int32_t item) { return (menu << 16) | item; }

// Marks menu 244 from the preview's state.
class FilterActionPopupModify : public FWMenuPopupPrep {
 public:
  explicit FilterActionPopupModify(DialogDrawView* view) : view_(view) {}
  void Prepare(FWPopupMenu* popup) override;

 private:
  DialogDrawView* view_;
};

// The preview's marks, then the dialog's own.
class CustomActionPopupModify : public FWMenuPopupPrep {
 public:
  CustomActionPopupModify(DialogDrawView* view, FWMenuPopupPrep* client) : preview_(view), client_(client) {}
  void Prepare(FWPopupMenu* popup) override;

 private:
  FilterActionPopupModify preview_;
  FWMenuPopupPrep* client_;
};

// Shows a menu resource at a global point and answers the chosen command (0
// for none).  Tests install one that chooses; null puts the popup back.
using PreviewMenuShower = std::int32_t (*)(std::int32_t menuId, FWPoint point, FWMenuPopupPrep* prep);
PreviewMenuShower SetPreviewMenuShower(PreviewMenuShower shower);
// Any menu of a dialog with a preview (its projection and own menus) shown
// the same way.
std::int32_t ShowPreviewMenuResource(std::int32_t menuId, FWPoint point, FWMenuPopupPrep* prep);

// The menu at the point; a preview command is carried out and the preview
// restarted, lit and redrawn.  Whether it was handled.
bool ShowPreviewMenu(DialogDrawView* view, FWPoint point);
// 0 when the preview handled the command, else the command for the dialog.
std::int32_t ShowPreviewMenuWithClient(DialogDrawView* view, FWPoint point, FWMenuPopupPrep* client);
// False for a command outside menus 244 to 248 or an item they do not list.
bool HandlePreviewCommand(std::int32_t command, DialogDrawView* view);
// A command item at the end of the root (where 0) or of sub-menu 245 (1),
// 246 (2) or 247 (3); null when it cannot be made.
FWUserOp* AppendPreviewMenuItem(FWOpMenu* menu, std::int32_t where, std::int32_t command);

// Re-creates the engine in the new kind with the old one's textures;
// nothing when the kind is already set.
void SetEngineKind(DialogDrawView* view, std::int32_t kind);
// The projection button's value for a view kind, 0 for an unknown one.
std::int32_t PreviewProjectionButtonValue(std::int32_t viewKind);
void DialogPreview_SyncProjectionButton(DialogDrawView* view, std::int32_t controlId);
void SetBoundsFromCorners(DialogDrawEngine3D* view, const double corner1[3], const double corner2[3]);
void RecomputeBounds(DialogDrawEngine3D* view, std::uint32_t mask);

// Window points (the dialog's) and the coordinates the view shows.
FWPoint PreviewWorldToWindow(DialogDrawView* view, const double point[3]);
void PreviewWindowToWorld(DialogDrawView* view, FWPoint point, double point3D[3]);

// The orbit of view kind 7: about the pivot, or the turn alone.
void BuildPivotRotation(const DialogDrawView* view, Atlas::Matrix4& matrix);
void BuildRotation(const DialogDrawView* view, Atlas::Matrix4& matrix);

// Gestures; `start` is the dialog-local point the button went down at.
bool ZoomDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action, std::uint32_t mask);
bool FitView(DialogDrawView* view);
bool ZoomButtonClick(DialogDrawView* view, FWPoint globalPoint, std::uint32_t modifiers,
                     DialogDrawView::Action* action, std::uint32_t mask);
bool ZoomToRect(DialogDrawView* view, FWPoint start);
bool PanDrag(DialogDrawView* view, FWPoint start, DialogDrawView::Action* action, std::uint32_t mask);
bool ZoomAtPoint(DialogDrawView* view, FWPoint point, std::uint32_t modifiers);
bool OrbitDrag(DialogDrawView* view, FWPoint start, bool reset, DialogDrawView::Action* action,
               std::uint32_t mask);

// The drag protocol: every BeginDrag is closed by EndDrag, which gives mode
// 2 its draw style back.
void BeginDrag(DialogDrawView* view);
void EndDrag(DialogDrawView* view);
// One pass of a drag's loop; a pause of the mouse draws in full quality.
bool DrawDuringDrag(DialogDrawView* view, DialogDrawView::Action* action, std::uint32_t mask);

// A rotate handle's drag in the preview (part codes of TransRotator).
void SetupRotateDrag(DialogDrawView* view, const double centre[3], std::int32_t partCode, DragFrame* dragFrame);
void SetDragFrameFromMatrix(const Atlas::Matrix4& matrix, const double angles[3], std::int16_t order,
                            DragFrame* dragFrame);

// The dialog previews' own handles, made on first use (null on failure).
Translator* GetDialogTranslator();
TransRotator* GetDialogRotator();
