#pragma once
// The modal dialog in which the user sets a shader plug-in's parameters
// while a live preview of the shader is drawn beside them: layout 21000 of
// the shader's own resource file (which the caller makes current), one
// control per parameter with item id 4 + its index and the preview area
// with item id 3.  It edits either through a ShaderDialogInterface (the
// palettes' and the render dialog's sets) or a shader map's value list,
// whose values may be animated through channels of the map's owner.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_dialog_services.h"
#include "animator/plugin_host/shader_libraries.h"
#include "animator/scene/map_record.h"

class ShaderPreviewPanel;
struct CustomMemoryRecord;

constexpr std::int32_t kShaderDialogLayout = 21000;
constexpr std::int32_t kShaderPreviewItem = 3;
constexpr std::int32_t kShaderFirstParameterItem = 4;
// Ticks after the last change of a number field before the preview restarts.
constexpr std::uint32_t kShaderNumberRestartDelay = 30;

class ShaderDialog : public TW_ModalDialog, public ShaderDialogTarget {
 public:
  // Interface form: the values and the preview of the caller (null: no
  // preview).  Built() says whether the current resource file held the layout.
  ShaderDialog(std::int32_t layoutId, ShaderDialogInterface& values, const ShadePreviewInterface* preview);
  // Map form: the shader map's list (its working values are the preview
  // values) with its owner's channels, and the preview over the list, which
  // the dialog owns.
  ShaderDialog(std::int32_t layoutId, ShaderValueSet& list, ShaderMapChannels& channels,
               std::unique_ptr<ShadePreviewInterface> preview);
  ~ShaderDialog() override;
  bool Built() const { return built_; }

  // The control of parameter item `item` changed: its value is read back as
  // the preview value and the preview restarts.  A custom memory value takes
  // the shader's memory record.  False when the item names no parameter.
  bool ItemChanged(std::int32_t item, const CustomMemoryRecord* memory = nullptr);
  bool ShaderItemChanged(std::int32_t item, void* data) override;

  void DrawUserView(FWDrawContext* context, FWView* view) override;
  std::uint8_t GetOKResult(FWView* button) override;
  bool DoControl(FWEventHandler* control) override;
  void DoIdle() override;

  // Null without a preview area.
  ShaderPreviewPanel* Preview() const { return panel_.get(); }
  bool RestartPending() const { return restartPending_; }
  std::uint32_t RestartDeadline() const { return restartDeadline_; }

 private:
  bool MapForm() const { return list_ != nullptr; }
  std::int32_t Count() const;
  Atlas::FourCC KindOf(std::int32_t index) const;
  void Construct();
  void FillFromInterface();
  void FillFromList();
  void MakePreviewArea();
  void ShowCustomValues();
  void ScheduleRestart(std::uint32_t delay);
  void PreviewStep();
  void DrawPreview(FWDrawContext* context, FWView* area);
  void DrawPreviewNow();
  void TrackLight(FWView* area);
  bool CheckInterfaceNumbers();
  bool CheckListNumbers();
  void CommitInterface();
  void CommitList();

  // Interface form.
  ShaderDialogInterface* values_ = nullptr;
  // Map form.
  ShaderValueSet* list_ = nullptr;
  ShaderMapChannels* channels_ = nullptr;
  std::unique_ptr<ShadePreviewInterface> ownPreview_;

  const ShadePreviewInterface* preview_ = nullptr;
  std::unique_ptr<ShaderPreviewPanel> panel_;
  // Interface form: the edited values when the dialog opened; a typed number
  // is checked against its range when it differs from them.
  std::vector<ShaderFormValue> opened_;
  bool restartPending_ = false;
  std::uint32_t restartDeadline_ = 0;
  std::int32_t layoutId_ = 0;
  bool built_ = false;
};

// Builds and runs the dialog on the current resource file; true on OK.
// False, showing nothing, when the file holds no layout 21000.
bool RunShaderDialog(ShaderDialogInterface& values, const ShadePreviewInterface* preview = nullptr);

// Installs the dialog as the shader dialog service (the program does, at
// start-up).
void ShaderDialogs_Install();
