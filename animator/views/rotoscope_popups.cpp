/*
 * Shows two popup menus for the view element and applies what is picked in them, one for its
 * rotoscope mode and one for its picture source. Each popup first asks the background services for
 * the current state and gives up if there is none, then passes the low half of the menu's answer
 * to the matching Choose function. Those functions look up the services and the element again, so
 * they can also be called without a popup.
 */
#include "animator/views/rotoscope_popups.h"

#include <vector>

#include "animator/scene/change_queue.h"
#include "animator/views/camera_background_services.h"
#include "animator/views/tw_window.h"
#include "animator/views/view_element.h"
#include "base/string_lists.h"
#include "base/substitute_params.h"
#include "framework/op_menu.h"
#include "framework/popup_menu.h"
#include "framework/resource_popup_menus.h"

namespace {

// A menu's number is also the high half of its commands: command 2 of menu 512 is 33554434.
constexpr std::int32_t kModeMenu = 511;
constexpr std::int32_t kSourceMenu = 512;
constexpr int kSourceTexts = 25519;
// Sources that are maps with a shader stand out in this colour.
constexpr FWColor kShaderMapColor = FWColor::RGB(0, 64, 160);

bool ViewElementSources(std::vector<RotoscopeSourceChoice>* sources) {
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  Element* element = GetViewElement();
  return backgrounds && element && backgrounds->RotoscopeSources(element, sources);
}

// The resource's one entry turns the picture off; the sources follow it.
class RotoscopePopupModify final : public FWMenuPopupPrep {
 public:
  // Keeps a reference, not a copy, so the caller's list must outlive the popup call.
  explicit RotoscopePopupModify(const std::vector<RotoscopeSourceChoice>& sources) : sources_(sources) {}
  void Prepare(FWPopupMenu* popup) override {
    FWOpMenu* menu = popup ? popup->GetMenu() : nullptr;
    // The off entry must already be there, because it is fetched as item 0 below.
    if (!menu || menu->CountItems() < 1) return;
    bool any = false;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      const RotoscopeSourceChoice& source = sources_[i];
      FWDynamicString text;
      GetIndStringToFWString(text, kSourceTexts, source.textEntry);
      FWSubstituteParams(text, {&source.name});
      // Command 1 belongs to the off entry, so the first source gets 2. RotoscopeSourceChoose
      // subtracts 1, which leaves 0 for off and 1 for the first source.
      auto* entry = new FWOpItem(text, (kSourceMenu << 16) | std::int32_t(i + 2), source.shown ? kOpChecked : 0);
      if (source.shader) entry->color = kShaderMapColor;
      menu->AppendItem(entry);
      any = any || source.shown;
    }
    FWUserOp* off = menu->GetItem(0);
    // Set or cleared explicitly, so off is checked exactly when no source is shown; its other
    // flags stay.
    off->flags = any ? off->flags & ~kOpChecked : off->flags | kOpChecked;
  }

 private:
  const std::vector<RotoscopeSourceChoice>& sources_;
};

bool CurrentMode(std::int32_t* mode) {
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  Element* element = GetViewElement();
  return backgrounds && element && backgrounds->RotoscopeMode(element, mode);
}

}  // namespace

bool RotoscopeModeChoose(std::int32_t command) {
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  Element* element = GetViewElement();
  if (!backgrounds || !element || command < 1 || command > 3) return false;
  return backgrounds->SetRotoscopeMode(element, command - 1);
}

bool RotoscopePopupB(const FWPoint* at) {
  std::int32_t mode = 0;
  if (!CurrentMode(&mode)) return false;
  // Mode 2 checks entry 3. A mode outside 0 to 2 gives 0: nothing is checked and the menu opens at
  // entry 1.
  const std::int32_t entry = mode >= 0 && mode <= 2 ? mode + 1 : 0;
  const std::int32_t answer = FWPopUpMenuResource(kModeMenu, entry ? entry : 1, entry, at, nullptr);
  // An answer without this menu's number in its high half counts as no choice.
  return (answer >> 16) == kModeMenu && RotoscopeModeChoose(answer & 0xffff);
}

bool RotoscopeSourceChoose(std::int32_t command) {
  CameraBackgroundServices* backgrounds = CameraBackgrounds::Get();
  Element* element = GetViewElement();
  if (!backgrounds || !element || command < 1) return false;
  // A refused choice returns before any change is posted, so the project is not marked as
  // modified.
  if (!backgrounds->ChooseRotoscopeSource(element, command - 1)) return false;
  // The window drops the old source's images before it shows the new one;
  // the choice is the camera's, so the project has changed.
  Element_PostChange(kChangeCameraDisplayMode, element, 0x7fffff00);
  Element_PostChange(kChangeModified, nullptr, kChangeModifiedMask);
  return true;
}

bool RotoscopePopup(const FWPoint* at) {
  std::vector<RotoscopeSourceChoice> sources;
  if (!ViewElementSources(&sources)) return false;
  RotoscopePopupModify prep(sources);
  // No checked entry is passed, since the prep object sets the marks itself while it adds the
  // sources.
  const std::int32_t answer = FWPopUpMenuResource(kSourceMenu, 1, 0, at, &prep);
  return (answer >> 16) == kSourceMenu && RotoscopeSourceChoose(answer & 0xffff);
}
