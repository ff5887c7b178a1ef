#pragma once
// The morph dialog (layout 413): the one modeless window in which the user
// edits the morph sets of a model file or a group: makes, renames and
// deletes sets, adds target object files to the current set and removes
// them, switches them on and off and sets their weights in one row each,
// and watches the morphed groups in a preview that can play the scene's
// frames.  Made hidden at start-up; shows one element at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/preview/dialog_preview.h"
#include "animator/shell/tw_dialog.h"

struct Element;
struct MorphRecord;
struct MorphSet;
class DialogResizeTable;
class FWView;

constexpr std::int32_t kMorphDialogId = 413;
// Record rows: b = 10000 + 10 x (position - 1); b + 1 the check box, b + 2
// the file's name, b + 3 the weight slider, b + 4 the weight field.
constexpr std::int32_t kMorphRowBase = 10000, kMorphRowStride = 10;

class DFWDialogMorph;

// Rides along in the preview's drags so that playback goes on while the
// mouse is held there.
class MorphAction : public DialogDrawView::Action {
 public:
  explicit MorphAction(DFWDialogMorph* dialog) : dialog_(dialog) {}
  void Draw(DialogDrawView*) override { Step(); }
  void Step();

 private:
  DFWDialogMorph* dialog_;
};

class DFWDialogMorph : public TWDialog {
 public:
  DFWDialogMorph();
  ~DFWDialogMorph() override;

  bool Resized() override;
  void HandleControl(FWView* view) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  bool DoWindowKey(FWEvent* event) override;
  void Relayout() override;
  void SetPreviewFlag(std::int32_t value) override;
  void SetPreviewMode(std::int32_t value) override;
  void SetPreviewAction(std::int32_t value) override;
  bool GetToolTip(FWPoint point, FWString& text) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  void DoIdle() override;

  void Refresh();
  void FillSetPopup();
  void UpdateSetControls();
  void ShowRows();
  void ClearRows();
  void ShowRecordWeights(std::int32_t frame);
  void UpdatePlayControls(bool force);
  void SetPreviewElement(Element* element);
  void ReleasePreview(Element* element);
  // Null frame: the weights as they stand (a slider being dragged).
  void UpdatePreviewGeometry(const std::int32_t* frame);
  void PlayStep();

  // 1-based position of the current set, 0 for none.
  std::int32_t CurrentSetPosition() const { return currentSet_; }
  void SetCurrentSetPosition(std::int32_t n) { currentSet_ = n; }
  MorphSet* CurrentSet() const;
  std::int32_t RowCount() const { return std::int32_t(rows_.size()); }
  bool Playing() const { return playing_; }
  std::int32_t PreviewFrame() const { return previewFrame_; }
  Element* PreviewElement() const { return previewElement_; }
  DialogDrawEngine3D* Preview() const { return preview_.get(); }
  void ResetPlayback();

 private:
  void Layout(bool force);
  void BuildRows(MorphSet* set);
  void ShowRecordRow(MorphRecord* record, std::int32_t position);
  void ShowRecordWeight(std::int32_t position, double weight);
  void SelectRecord(MorphSet* set);
  void AddTargets();
  void RemoveSelectedRecords();
  void NewSet();
  void DeleteSet();
  void RenameSet();
  void RowControl(std::int32_t id);
  void HandlePreviewClick();
  // The group's list record: its points morphed at the time, its bounds theirs.
  void PreviewMorphGroup(Element* group, Element* source, const double* time);
  void RedrawPreview();
  void SetJog(std::int32_t frame);
  void SetSceneFrame(std::int32_t frame);

  struct Row {
    std::vector<FWView*> views;  // the row's group, check box, text, slider and field
  };
  FWRect templates_[5];
  std::vector<Row> rows_;
  std::int32_t currentSet_ = 0;
  Element* previewElement_ = nullptr;
  bool playing_ = false;
  std::int32_t direction_ = 1;
  std::int32_t previewFrame_ = 1;
  bool followSceneTime_ = true;
  bool showNewCurves_ = false;
  std::unique_ptr<DialogDrawEngine3D> preview_;
  std::unique_ptr<DialogResizeTable> resize_;
  MorphAction action_{this};
};

// Module operations; each does nothing harmful without a dialog.
bool MorphDialogInit();
void MorphDialogShutdown();
DFWDialogMorph* MorphDialog();
void OpenMorphDialogFor(Element* element);
void CreateMorphDialog();  // the title
// The element's name in the title; an unnamed one's as the program names it.
FWDynamicString MorphDialogTitleName(const Element* element);
void MorphDialogSetElement(Element* element);
void CloseMorphDialog();
void MorphDialogForgetElement();
bool IsMorphDialogElement(const Element* element);
// The dialog shows a model file and the group follows it.
bool MorphDialogIsGroupOfElement(const Element* element);
Element* MorphDialogElement();
void MorphDialogRefresh();
void MorphDialogRefreshRows(bool refresh);
void MorphDialogPlayControlsChanged(bool force);
void DialogPreviewSetOption(DialogDrawView* preview, int bit, bool on);

// The curve kind of new amount channels (popup 15) is the morph sets'
// setting; the match mode (popup 31) the target loading's.

// The slot the program's menus, palette and layout window open it through,
// and the viewer element removal closes.
void MorphDialog_Install();
