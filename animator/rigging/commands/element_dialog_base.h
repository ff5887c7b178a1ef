#pragma once
// What the rigging's modeless element dialogs share: the element shown, the
// editor notices that refill it, the title from the element's name, and
// showing and closing it.
#include <cstdint>

#include "animator/scene/element.h"
#include "animator/scene/element_editor_slot.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/shell/dialog_notices.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "animator/shell/tw_dialog.h"

struct Element;

// The first items of a dialog's transform fields, three each.
struct ElementDialogTransformFields {
  std::int32_t positionX = 6, scaleX = 11, rotationX = 16;
};

class RiggingElementDialog : public TWDialog, public ElementDialogNotices {
 public:
  // `titleEntry`: the entry of 'STR#' 25500 its title is made from.
  RiggingElementDialog(std::int32_t id, std::int32_t layout, std::int16_t titleEntry = 1,
                       ElementDialogTransformFields fields = {});

  Element* ShownElement() const { return element_; }
  void SetElement(Element* element) { element_ = element; }
  virtual void Fill() = 0;
  // The title entry with the element's name.
  void UpdateTitle();
  // A pending field edit goes to the element shown before; filled when
  // hidden (no notice will fill it then).
  void ShowElement(Element* element);
  // Hidden, a pending edit delivered, the element forgotten.
  void CloseElement();

  bool Notice_IsCurrent(const Element* element) override { return element && element == element_; }
  void Notice_MakeCurrent(Element* element) override { element_ = element; }
  void Notice_UpdateTitle() override { UpdateTitle(); }
  void Notice_Refresh() override { Fill(); }
  void Notice_Update() override { Fill(); }

 protected:
  // The transform fields the element dialogs share (by default position
  // 6-8, scale 11-13, rotation 16-18).
  bool IsTransformField(std::int32_t item) const;
  void ShowNumber(std::int32_t item, double value);
  // A view drag's values: codes 1, 3 and 4 all three of a part, 10-12, 20-22
  // and 30-32 one component; false for any other code.
  bool ShowTransformDrag(std::int32_t code, const double* values);
  // Editable while nothing but keys drives the field's channel.
  void UpdateTransformFields();
  // The position mode popup and the transform fields from the element,
  // editable as UpdateTransformFields says.
  void ShowTransform(std::int32_t positionModeItem);
  // One undo step from the shown position; `uniform`: the first scale field
  // sets all three, shown in the other two.
  void EditTransformField(std::int32_t item, double value, const double shownPosition[3], bool uniform);

  Element* element_ = nullptr;

 private:
  std::int16_t titleEntry_;
  std::int32_t positionX_, scaleX_, rotationX_;
};

// The one instance of an element dialog made at start-up, the viewer through
// which the scene closes it before deleting the element it shows, and the
// editor through which the program's editor door opens it on an element
// `kShows` accepts.  The dialog gives Fill and ShowDragValues.  A dialog
// with a Bind step (one whose preview follows the element) is bound before
// it is shown or given an element, and unbound once closed.
template <class Dialog, class EditorTag, SceneViewerId kViewer, bool (*kShows)(Element*)>
class ElementDialogInstance {
 public:
  static Dialog* Get() { return Holder().Get(); }
  // A dialog whose construction throws stays null, and no viewer stands
  // for it.
  static bool Create() {
    Holder().Create();
    if (Get()) SceneViewer_Register(kViewer, &TheViewer());
    return true;
  }
  static void Destroy() {
    if (SceneViewer_Get(kViewer) == &TheViewer()) SceneViewer_Register(kViewer, nullptr);
    Holder().Destroy();
  }
  static void Show(Element* element) {
    Dialog* d = Get();
    if (!d || !kShows(element)) return;
    if constexpr (kBinds) d->Bind(element);
    d->ShowElement(element);
  }
  static void Close() {
    if (Dialog* d = Get()) {
      d->CloseElement();
      if constexpr (kBinds) d->Bind(nullptr);
    }
  }
  static void Refresh() {
    if (Dialog* d = Get()) d->Fill();
  }
  static bool Has(const Element* element) { return Get() && element && Get()->ShownElement() == element; }
  static Element* Shown() { return Get() ? Get()->ShownElement() : nullptr; }
  // A pending field edit goes to the element shown before.
  static void SetElement(Element* element) {
    Dialog* d = Get();
    if (!d) return;
    if constexpr (kBinds) {
      d->Bind(element);
    } else {
      d->FlushPendingControl();
      d->SetElement(element);
    }
  }
  // A running view drag's values, while the dialog shows that element.
  static void DragPoint(Element* element, std::int32_t code, const double* values) {
    Dialog* d = Get();
    if (d && d->IsVisible() && element && d->ShownElement() == element && values) d->ShowDragValues(code, values);
  }
  static void InstallEditor() {
    static Editor editor;
    ElementEditorSlot<EditorTag>::Install(&editor);
  }

 private:
  static constexpr bool kBinds = requires(Dialog* d, Element* e) { d->Bind(e); };
  static ModelessDialogHolder<Dialog>& Holder() {
    static ModelessDialogHolder<Dialog> holder;
    return holder;
  }
  class Viewer : public SceneViewer {
   public:
    bool Shows(const Atlas::ObjectNode* object) override { return object && Has(static_cast<const Element*>(object)); }
    void Close() override { ElementDialogInstance::Close(); }
    void Refresh() override { ElementDialogInstance::Refresh(); }
  };
  class Editor : public ElementEditor<EditorTag> {
   public:
    bool OpenEditorFor(Element* element) override {
      if (!Get() || !kShows(element)) return false;
      Show(element);
      return true;
    }
  };
  static Viewer& TheViewer() {
    static Viewer viewer;
    return viewer;
  }
};
