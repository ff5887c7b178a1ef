/*
 * Feeds the locator palette with the view and scene point under the pointer. The installed slot
 * object registers or removes the idler on request, and the idler converts each mouse position
 * through the window's view set.
 */
#include "animator/views/locator_idler.h"

#include "animator/palettes/locator_palette.h"
#include "animator/palettes/locator_pointer_services.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_set.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

namespace {

constexpr std::int16_t kViewNames = 25104;

class FollowOnShow final : public LocatorPointerServices {
 public:
  void LocatorFollowPointer(bool on) override {
    if (!on) {
      CursorIdlers_Remove(Atlas::MakeFourCC("LOCL"));
      return;
    }
    auto* idler = new LocatorIdler;
    // Refused when one is registered already.
    if (!CursorIdlers_Add(idler)) delete idler;
  }
};

}  // namespace

LocatorIdler::LocatorIdler() : TWWindowViewCursorIdler(Atlas::MakeFourCC("LOCL")) {}

void LocatorIdler::MouseMoved(TWWindowView* window, FWPoint mouse) {
  // Kept even when the kind is refused below, because Changed repeats the update with it.
  window_ = window;
  const std::int32_t kind = window ? window->GetCurrentViewKind() : 0;
  // A null window has kind 0 and leaves here, so the code below can use the pointer.
  if (kind < 1 || kind > 6) {
    LocatorShowNoView();
    return;
  }
  FWPoint local = mouse;
  window->GlobalToLocal(local);
  double point[3] = {0, 0, 0};
  window->GetViewSet().ScreenToWorld(local.h, local.v, point);
  FWDynamicString name;
  name.SetFromStringList(kViewNames, std::int16_t(kind));
  LocatorSetField(1, name);
  LocatorShowPosition(point);
}

void LocatorIdler_Install(bool install) {
  // Static because the slot keeps its address after this function returns.
  static FollowOnShow follow;
  LocatorPointer::Install(install ? &follow : nullptr);
}
