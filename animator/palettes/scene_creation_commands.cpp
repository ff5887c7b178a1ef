/*
 * Runs the menu commands that create sound, material, light and IK handle elements, and those that
 * switch tool modes. A new element is held by a guard until it is in the scene, so a creation that
 * fails or is given up frees it. Exceptions thrown during creation stop here and are not passed on
 * to the menu. A command whose main service is absent adds nothing.
 */
#include "animator/palettes/scene_creation_commands.h"

#include "animator/rigging/ik_handle_chain_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/layout_services.h"
#include "animator/scene/selection.h"
#include "animator/scene/sound_element_services.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/tool_pick_services.h"

namespace {

constexpr std::int16_t kToolPickState = 220;

// A new element on its way into the scene: one that has not reached it
// when the command ends is freed again.
class NewElement {
 public:
  explicit NewElement(Element* element) : element_(element) {}
  ~NewElement() {
    if (element_ && !added_) Element_Delete(element_);
  }
  NewElement(const NewElement&) = delete;
  NewElement& operator=(const NewElement&) = delete;

  Element* Get() const { return element_; }
  // Into the scene and the layout window, its creation one undo step.
  void Add() {
    Element_AddToScene(element_);
    // Set as soon as the scene has the element: if a layout or undo call below throws, the
    // destructor must not delete what the scene now holds.
    added_ = true;
    if (LayoutServices* layout = Layout::Get()) layout->Layout_AddElement(element_);
    if (UndoServices* undo = Undo::Get()) {
      undo->Undo_BeginStep();
      undo->Undo_RecordCreation(element_);
      undo->Undo_EndStep();
    }
    Element_PostChange(kChangeHierarchy, nullptr, 0x3fffffff);
    Element_PostChange(kChangeSceneBounds, nullptr, 0x7ffff000);
    Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  }

 private:
  Element* element_;
  bool added_ = false;
};

template <class Make>
void AddNew(Make&& make) {
  // A null result from make is skipped; an exception ends the command quietly, after the guard's
  // destructor has run.
  try {
    NewElement element(make());
    if (element.Get()) element.Add();
  } catch (...) {
  }
}

}  // namespace

void NewSoundRecordingCommand() {
  SoundCreationServices* sounds = SoundCreation::Get();
  if (!sounds) return;
  AddNew([&] { return sounds->SoundElementCreate(kSoundFromRecording, nullptr); });
}

void NewSoundFileCommand() {
  SoundCreationServices* sounds = SoundCreation::Get();
  if (!sounds) return;
  AddNew([&] { return sounds->SoundElementCreate(kSoundFromChosenFile, nullptr); });
}

void NewElementKind16Command() {
  AddNew([] { return Element_Create(kKindMaterial); });
}
void NewElementKind4Command() {
  AddNew([] { return Element_Create(kKindLight); });
}

void ToolSelectKindCommand(std::int16_t kind) {
  // Read before the toggle, since choosing the current kind switches it off. Choosing 220 twice
  // resets the pick on the first call only.
  const bool wasCurrent = App_ToolState().current == kind;
  App_ToggleToolMode(kind);
  if (!wasCurrent && App_ToolState().current == kind && kind == kToolPickState)
    if (ToolPickServices* picks = ToolPicks::Get()) picks->PickStateReset();
}

void ToolSelectKind120Command() { ToolSelectKindCommand(120); }
void ToolSelectKind130Command() { ToolSelectKindCommand(130); }
void ToolSelectKind140Command() { ToolSelectKindCommand(140); }
void ToolSelectKind160Command() { ToolSelectKindCommand(160); }
void ToolSelectKind170Command() { ToolSelectKindCommand(170); }
void ToolSelectKind270Command() { ToolSelectKindCommand(270); }
void ToolSelectKind220Command() { ToolSelectKindCommand(kToolPickState); }

void NewIKHandleCommand() {
  // Comes before the service test, so the tool mode is cancelled even when no handle can be made.
  App_CancelToolMode(true);
  IKHandleChainServices* chains = IKHandleChains::Get();
  if (!chains) return;
  try {
    if (chains->IKHandleListRebuild() > 0) {
      NewElement handle(Element_Create(kKindIKHandle));
      // When the setup refuses the list, the handle leaves scope without being added and is
      // deleted.
      if (handle.Get() && chains->IKHandleSetupFromList(handle.Get())) {
        handle.Add();
        Selection_Clear();
        Selection_Add(handle.Get());
      }
    }
  } catch (...) {
  }
  // Stands after the try block so that the list is emptied on success, refusal and exception
  // alike.
  chains->IKHandleListClear();
}
