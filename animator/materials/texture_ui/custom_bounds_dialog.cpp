/*
 * Edits the box of a map through six number fields, each bound directly to one float in the map,
 * so a changed number is stored and the map refitted at once. MapRecordEditCustomAlignment records
 * the flags and the box for undo before the first fit, hands the key mode of that fit to the
 * dialog for its later ones, and performs the undo step unless the user confirms. Open has to
 * succeed before the dialog runs, as it makes the window, binds the fields and computes the
 * default box that Reset relies on.
 */
#include "animator/materials/texture_ui/custom_bounds_dialog.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "animator/display/drawing/region.h"
#include "animator/materials/maps/map_record_fit.h"
#include "animator/materials/maps/map_record_kinds.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record_fields.h"
#include "animator/scene/map_region.h"
#include "animator/elements/records/effector_region.h"
#include "animator/scene/undo_ring.h"
#include "animator/scene/undo_services.h"
#include "base/fw_string.h"
#include "base/object_list.h"
#include "framework/controls/edit_text.h"
#include "framework/platform_utilities.h"
#include "framework/view.h"

namespace {

constexpr std::int32_t kFirstField = 3;
constexpr std::uint32_t kOwnBoundsFlag = 1u << 22;
constexpr std::int32_t kUndoMapFlags = 300, kUndoBounds = 510;

// The fit takes only the low 16 bits of the field; whatever the upper half holds is masked off.
std::int32_t Alignment(const MapRecord& map) { return map.alignTarget & 0xFFFF; }

// The screen whose rectangle holds the point, else the first.
const FWScreen* ScreenAt(std::int32_t x, std::int32_t y) {
  const FWScreen* first = FWGetMainScreen();
  // Both edges count as inside, so a point on the border of two screens belongs to the one earlier
  // in the list.
  for (const FWScreen* s = first; s; s = s->next)
    if (x >= s->rect.left && x <= s->rect.right && y >= s->rect.top && y <= s->rect.bottom) return s;
  return first;
}

}  // namespace

bool MapBoundsIsEmpty(const MapBounds& bounds) {
  const float* v = bounds.values;
  const float dx = v[3] - v[0], dy = v[4] - v[1], dz = v[5] - v[2];
  // All three differences must vanish. A box flat in one axis, such as (0, 0, 0) to (1, 1, 0),
  // sums to 2 and is not empty.
  return dx * dx + dy * dy + dz * dz == 0.0f;
}

bool DFWDialogAlignCustom::Open(std::int32_t x, std::int32_t y) {
  // An exception while the layout is made becomes a plain false, which lets the caller go on and
  // undo its step.
  try {
    if (!Create(nullptr, kCustomBoundsDialogId)) return false;
  } catch (const std::exception&) {
    return false;
  }
  const FWRect content = GetContentRect();
  const std::int32_t width = content.Width(), height = content.Height();
  std::int32_t left = std::max(0, x - width), top = std::max(0, y);
  // The whole dialog stays on the screen the point is on, not only its
  // top-left corner.
  if (const FWScreen* screen = ScreenAt(x, y)) {
    // The near edge is applied last, so a dialog larger than the screen keeps its top-left corner
    // visible. On a screen 1080 high, a dialog 200 high asked for at y = 1000 moves up to 880.
    left = std::max<std::int32_t>(screen->rect.left, std::min<std::int32_t>(left, screen->rect.right - width));
    top = std::max<std::int32_t>(screen->rect.top, std::min<std::int32_t>(top, screen->rect.bottom - height));
  }
  MoveTo(left, top);
  SetTitle(FWDynamicString("Custom Bounding Box"), true);
  BindFields();
  // Has to come before the test for an empty box, which copies from it, and ShowValues has to
  // follow both to show what was filled in.
  ComputeDefaultBox();
  if (MapBoundsIsEmpty(map_->bounds)) std::copy(defaultBox_, defaultBox_ + 6, map_->bounds.values);
  ShowValues();
  return true;
}

void DFWDialogAlignCustom::BindFields() {
  bindings_.clear();
  // Item 3 edits the first corner's x and item 8 the second corner's z. The pointers lead into the
  // map itself, so the map must outlive the dialog.
  for (int i = 0; i < 6; ++i) bindings_.emplace_back(kFirstField + i, &map_->bounds.values[i]);
}

void DFWDialogAlignCustom::ComputeDefaultBox() {
  RegionBox region;
  const Element* owner = map_->owner;
  switch (owner ? Atlas::ObjectNodeKind(owner) : 0) {
    case kKindCamera:
    case kKindLight:
      if (MapRecordIsRotatedFlat(*map_)) {
        // Half the crop in pixels, so a 400 x 200 crop spans -200 to 200 and -100 to 100. The
        // minimum of 0.5 gives an empty crop a box of 1 x 1.
        const double a = std::max(0.5, (map_->cropRect.right - map_->cropRect.left) / 2.0);
        const double b = std::max(0.5, (map_->cropRect.bottom - map_->cropRect.top) / 2.0);
        RegionSetBox(&region, -a, -b, 0, a, b, 0);
      } else {
        RegionSetBox(&region, -0.5, -0.5, 0, 0.5, 0.5, 0);
      }
      break;
    case kKindGroup: GroupMapRegion(owner, map_->mapFlags, &region); break;
    case kKindEffector: EffectorGetRegion(owner, &region); break;
    case kKindMaterial: RegionSetBox(&region, -100, -100, -100, 100, 100, 100); break;
    default: RegionSetBox(&region, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5); break;
  }
  RegionGetBoxFloats(region, defaultBox_);
}

void DFWDialogAlignCustom::ShowValues() {
  for (const auto& [id, value] : bindings_) FWSetEditTextFloat(this, id, *value, nullptr);
}

void DFWDialogAlignCustom::Refit() { MapRecordFitAsked(*map_, 0, Alignment(*map_), keyMode_); }

void DFWDialogAlignCustom::HandleControl(FWView* view) {
  if (view) {
    for (const auto& [id, value] : bindings_) {
      if (id != view->GetItemId()) continue;
      const float typed = float(FWGetEditTextFloat(this, id));
      // The typed number is cut to 32 bits before the comparison, so a field left without a change
      // causes no refit.
      if (typed != *value) {
        *value = typed;
        Refit();
      }
      break;
    }
  }
  FWModalDialog::HandleControl(view);
}

bool DFWDialogAlignCustom::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (view && view->GetItemId() == kCustomBoundsReset) {
    // Copies into the same six floats the fields are bound to, so the bindings stay valid.
    std::copy(defaultBox_, defaultBox_ + 6, map_->bounds.values);
    ShowValues();
    InvalidateRect(nullptr);
    Refit();
  }
  return FWModalDialog::DoControl(control);
}

bool MapRecordEditCustomAlignment(MapRecord* map, std::int32_t x, std::int32_t y) {
  if (!map) return false;
  Undo_BeginStep();
  if (!(map->mapFlags & kOwnBoundsFlag)) {
    MapRecordUndoField(map, kUndoMapFlags);
    map->mapFlags |= kOwnBoundsFlag;
  }
  // The box travels by its own field transfer, read from the map.
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordObjectField(map, kUndoBounds);
  // Passing -1 means that no key mode is chosen yet; -1 as the result means that there is none to
  // go on with, and no dialog opens.
  const std::int32_t keyMode = MapRecordFitAsked(*map, 0, Alignment(*map), -1);
  Undo_EndStep();
  if (keyMode != -1) {
    auto dialog = std::make_unique<DFWDialogAlignCustom>(map, keyMode);
    if (dialog->Open(x, y) && dialog->RunModal() != 0) return true;
  }
  // Reached when there is no key mode, when the window cannot be made and when the user cancels;
  // the step was ended above, so it can be performed as a whole.
  Undo_PerformStep();
  return false;
}
