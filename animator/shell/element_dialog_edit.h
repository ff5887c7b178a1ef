#pragma once
// An element dialog (camera, light, material, render, world, global
// illumination, image-based lighting, deformation) as the Edit menu reaches
// it.  Each dialog installs itself while it exists; a dialog that has not
// leaves the menu's chain going on to the windows after it.
#include <cstdint>
#include <functional>

#include "base/fw_string.h"
#include "framework/program_clipboard.h"

class FWWindow;
struct Element;
struct Channel;
namespace Atlas {
struct ObjectNode;
}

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

// The Copy label of a dialog's texture maps: "Copy" and the slot's name, an
// entry of the map names list.
FWDynamicString ElementDialogEdit_MapsLabel(std::int16_t slotName);
// Texture maps ('TWMP') pasted into the dialog's element in one undo step,
// read whole first by the same reader as the selection's paste: a refused
// payload changes nothing and says so.  False when nothing was pasted.
bool ElementDialogEdit_PasteMaps(const ClipboardSnapshot& data, Element* element, std::int32_t slotGroup);
// The same read, the maps handed to a dialog that places them itself in an
// undo step of its own; `apply` answers false when it failed and took back
// what it did, which is then said.  False when nothing was pasted.
bool ElementDialogEdit_PasteMapsWith(const ClipboardSnapshot& data,
                                     const std::function<bool(Atlas::ObjectNode*, Channel*)>& apply);
// A material ('TWMA') pasted onto the dialog's element the same way, with
// the question of what its maps do.
bool ElementDialogEdit_PasteMaterial(const ClipboardSnapshot& data, Element* element);

// A dialog whose Edit target is only its focused text field.
class TextFieldDialogEdit : public ElementDialogEdit {
 public:
  TextFieldDialogEdit(std::int32_t kind, FWWindow* (*window)()) : kind_(kind), window_(window) {}
  FWWindow* DialogEdit_Window() override { return window_(); }
  std::int32_t DialogEdit_Kind() override { return kind_; }
  CopyChoice DialogEdit_CopyChoice(FWDynamicString&) override { return CopyChoice::kNoChoice; }
  void DialogEdit_Copy() override {}
  void DialogEdit_Paste(const ClipboardSnapshot&) override {}

 private:
  std::int32_t kind_;
  FWWindow* (*window_)();
};

// A dialog whose own items are texture-map lists: the list with the focus is
// current, Copy copies its selected maps (the Copy label names the list's
// slot), Paste adds the clipboard's maps to the dialog's element.  Without a
// focused list the dialog's text field takes the commands.
struct MapListDialogHooks {
  std::int32_t kind;
  FWWindow* (*window)();
  // The focused list's slot name (an entry of the map names list), 0 while
  // no list has the focus.
  std::int16_t (*focusedSlot)();
  bool (*focusedHasMaps)();
  void (*copy)();
  Element* (*element)();
  // The map slot group pasted maps go to.
  std::int32_t (*pasteGroup)();
  void (*refill)();
};

class MapListDialogEdit : public ElementDialogEdit {
 public:
  explicit MapListDialogEdit(const MapListDialogHooks& hooks) : hooks_(hooks) {}
  FWWindow* DialogEdit_Window() override { return hooks_.window(); }
  std::int32_t DialogEdit_Kind() override { return hooks_.kind; }
  std::int16_t DialogEdit_CurrentItem() override { return hooks_.focusedSlot(); }
  CopyChoice DialogEdit_CopyChoice(FWDynamicString& label) override;
  void DialogEdit_Copy() override { hooks_.copy(); }
  void DialogEdit_Paste(const ClipboardSnapshot& data) override;

 private:
  MapListDialogHooks hooks_;
};
