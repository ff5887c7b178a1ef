#pragma once
// The model dialog (layout 414): the resizable modeless window that shows
// one model file, its object file's name, the elements that belong to it
// and a preview of its groups the user zooms, pans and orbits.  It edits
// nothing; a double click on a listed element opens that element's editor.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/preview/dialog_preview.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
class DialogResizeTable;

constexpr std::int32_t kModelDialogId = 414;

class DFWDialogModel : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogModel();
  ~DFWDialogModel() override;

  bool Resized() override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  bool DoWindowKey(FWEvent* event) override;
  void Relayout() override;
  void SetPreviewFlag(std::int32_t value) override;
  void SetPreviewMode(std::int32_t value) override;
  void SetPreviewAction(std::int32_t value) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;

  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_RedrawPreview() override;

  DialogDrawEngine3D* Preview() const { return preview_.get(); }
  // Empties the preview and fills it with the model's groups.
  void FillPreview(Element* model);

 private:
  void Layout(bool fromRelayout);
  void PreviewMouse();
  std::unique_ptr<DialogResizeTable> resize_;
  std::unique_ptr<DialogDrawEngine3D> preview_;
};

// What a press in the preview does, by the preview's view kind, the
// program's tool (0 none, 110 zoom, 150 pan) and the modifier bits (bit 0
// Alt, 1 Shift, 2 Control, 3 F1, 4 Space, 6 the O key, 7 the F key).
enum class PreviewGesture { kNothing, kRectangleZoom, kPanDrag, kZoomDrag, kZoomAtPoint, kOrbitDrag, kFitView };
PreviewGesture ModelPreviewGesture(std::int32_t viewKind, std::int32_t tool, std::uint32_t modifiers);
// Carries out the gesture of a press in a dialog's preview (the model and
// morph dialogs'), the action riding along in its drags.
void PreviewPress(FWWindow* dialog, DialogDrawView* view, std::int32_t viewId, DialogDrawView::Action* action);

// Module operations; each does nothing harmful without a shown model.
bool ModelDialogStartup();
void ModelDialogShutdown();
DFWDialogModel* ModelDialog();
void OpenModelDialogFor(Element* model);
void ModelDialogBind(Element* model);
void CreateModelDialog();  // the title
void ModelDialogRefreshAll();
void ModelDialogRefresh();
void ModelDialogRedrawPreview();
void CloseModelDialog();
void ModelDialogForget();
void ModelDialogRevealLater(Element* element);
bool IsModelDialogElement(const Element* element);
bool IsGroupOfModelDialog(const Element* element);
Element* ModelDialogElement();
// The elements that belong to a model file, in the global list's order.
std::vector<Element*> ModelFileElements(Element* model);

// The editor slot the program's editor door opens model files through.
void ModelDialog_Install();
