#pragma once
// An element dialog (camera, light, material, render, world, global
// illumination, image-based lighting, deformation) as the Edit menu reaches
// it.  Each dialog installs itself while it exists; a dialog that has not
// leaves the menu's chain going on to the windows after it.
#include <cstdint>

#include "base/fw_string.h"
#include "framework/program_clipboard.h"

class FWWindow;

// The dialog kinds that take Edit commands.
constexpr std::int32_t kDialogEditCamera = 400;
constexpr std::int32_t kDialogEditLight = 401;
constexpr std::int32_t kDialogEditMaterial = 402;
constexpr std::int32_t kDialogEditRender = 408;
constexpr std::int32_t kDialogEditWorld = 409;
constexpr std::int32_t kDialogEditMaterialSheet = 410;
constexpr std::int32_t kDialogEditIllumination = 425;
constexpr std::int32_t kDialogEditImageLighting = 436;
constexpr std::int32_t kDialogEditDeformation = 8100;

class ElementDialogEdit {
 public:
  virtual ~ElementDialogEdit() = default;
  virtual FWWindow* DialogEdit_Window() = 0;
  virtual std::int32_t DialogEdit_Kind() = 0;
  // The dialog's own data item that is current (a map row, a swatch), 0 for
  // none.  While one is current the dialog's text field takes no cut or
  // clear.
  virtual std::int16_t DialogEdit_CurrentItem() { return 0; }

  enum class CopyChoice { kNoChoice, kNothingToCopy, kCopies };
  // What Copy would put on the clipboard; for kCopies the item's text, which
  // the dialog composes.  kNoChoice hands Copy to the dialog's text field,
  // kNothingToCopy passes it on.
  virtual CopyChoice DialogEdit_CopyChoice(FWDynamicString& label) = 0;
  virtual void DialogEdit_Copy() = 0;
  // The render and deformation dialogs name their own paste (layer shaders,
  // deformers): false when the dialog cannot take the type now.
  virtual bool DialogEdit_PasteLabel(Atlas::FourCC type, FWDynamicString& label) {
    (void)type;
    (void)label;
    return false;
  }
  // The clipboard's data of a type the dialog kind takes; the dialog reads
  // and checks it.
  virtual void DialogEdit_Paste(const ClipboardSnapshot& data) = 0;
};

// A dialog installs itself once made and removes itself before it goes.
void ElementDialogEdit_Install(ElementDialogEdit* dialog);
void ElementDialogEdit_Remove(ElementDialogEdit* dialog);
// The installed dialog whose window is in front, or null.
ElementDialogEdit* ElementDialogEdit_Front();
