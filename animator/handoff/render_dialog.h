#pragma once
// The render dialog (layout 408): the one modeless window that edits the
// program's default output settings, the project's timing and render range,
// the farm choice with its job name and the render layer sets.  Made hidden
// at start-up; closing hides it; its Render button renders the scene.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "base/files/fs_locator.h"
#include "animator/shell/tw_dialog.h"

class ListBox;
struct ImageOutputSpec;

constexpr std::int32_t kRenderDialogId = 408;

class FWDragBundle;
class ListBoxDrop;

class DFWDialogRender : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogRender();

  // An undo step of the render settings or the timing asks for this.
  void Notice_Refresh() override { Load(); }

  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  // The typed fields, through the window's deferred control notice.
  void HandleControl(FWView* view) override;

  // Every control from the settings.
  void Load();
  void LoadTiming();
  void LoadLayerSets();
  ListBox* SetList() const { return sets_; }
  ListBox* ShaderList() const { return shaders_; }
  // Rows dragged into another order: the sets, or the current set's
  // shaders, take the rows' order in one undo step.
  void SetRowsMoved();
  void ShaderRowsMoved();
  // Selection sets dragged onto the set list ('SETS' items, one 4-byte id
  // each): a set for each that names a selection set, in one undo step;
  // false when none did.
  bool DropSelectionSets(FWDragBundle* bundle);
  // A double click on a shader row: the current shader's parameter dialog,
  // from the shader library's resource file; OK stores the parameters in
  // one undo step.
  void EditCurrentShaderParameters();

 private:
  void FieldChanged(std::int32_t item);
  void PopupChosen(std::int32_t item);
  void CheckBoxClicked(std::int32_t item);
  bool OutputFieldChanged(std::int32_t item, ImageOutputSpec& spec);
  void TimingFieldChanged(std::int32_t item);
  void FrameRateChosen();
  void JobNameChanged();
  void SetListChanged();
  void ShaderListChanged();
  void AddLayerSets();
  void DeleteLayerSets();
  void AddLayerShader();
  void DeleteLayerShaders();
  void LayerSwitchClicked();
  void LoadShaderList();
  void UpdateLayerControls();

  ListBox* sets_ = nullptr;
  ListBox* shaders_ = nullptr;
  // Where the last layer shader was chosen.
  Atlas::FS_Locator shaderFolder_;
};

// Start-up: the instance, or none when it cannot be made (the program goes
// on without it, so the answer is always true).
bool CreateRenderDialog();
void DestroyRenderDialog();
DFWDialogRender* RenderDialog();
// Reloads the controls when the dialog exists; the output-settings code
// calls it after changing the defaults.
void RenderDialogRefresh();
void RenderDialogRefreshTiming();
// Reloads and shows it.
void RenderDialogShow();
void RenderDialogHide();
// A timing reset: the current-frame render range becomes all frames.
void RenderDialogResetRangeMode();

// A farm job is filed under its name: without one the user is told and
// asked for one (up to 16 characters); false when they cancel.
bool RenderJobNameReady();
// The Render button: the render with the suite's renderer (or the farm),
// after the checks of the panorama layouts and of the farm job's name.
void RenderDialogRenderCommand();
// The same after the precheck with a program the user chooses (the Render
// button's context click); nothing when none is chosen.
void RenderDialogRenderWithChosenProgram();
// Panorama and object movies render only in the movie format, the current
// frame, on this machine: false after the alert otherwise.
bool RenderPrecheck(const ImageOutputSpec& spec);
// Render range choices (the popup's entry + 1): 1 all frames, 2 a frame
// range and its order asked for, 3 the current frame, 5 the frame step asked
// for (the mode stays); each change is one undo step, a cancelled question
// changes nothing.
void SetRenderRangeMode(std::int32_t value);
// Installs the dialog's range setter for the layout window's tool strip.
void RenderDialog_Install();

// The set list's drop target (selection sets dropped on it).
ListBoxDrop& RenderDialogSetsDrop();
