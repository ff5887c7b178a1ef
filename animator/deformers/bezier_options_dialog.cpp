// The Bezier and Bezier II options dialogs and their 'DINT' runs.
#include "animator/deformers/bezier_options_dialog.h"

#include <exception>

#include "animator/deformers/bezier_editing.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/draw_context.h"
#include "framework/shell_hooks.h"
#include "renderer/DeformMgr/source/DeformLattices.h"

namespace {

constexpr std::int16_t kOptionsCursor = 1;
constexpr std::int32_t kBezier2Names = 8110, kFollowCaption = 8, kSquareCaption = 9;
constexpr std::int32_t kFollowIcon = 8012, kSquareIcon = 8013;
constexpr std::uint8_t kFollowsBit = 1;

std::int32_t ItemOf(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  return view ? view->GetItemId() : 0;
}

// An absent work block, or one shorter than Work, gives null, and callers then skip the lattice.
template <class Work>
Work* WorkOf(DeformerRecord& r) {
  return r.work && r.workSize >= sizeof(Work) ? reinterpret_cast<Work*>(r.work.get()) : nullptr;
}

// The dialog over a copy of the record's settings, which OK alone copies
// back; then `accepted` with the dialog.  A dialog that cannot be made or
// fails while it runs changes nothing.
template <class Dialog, class Accepted>
std::int32_t Run(DeformerOptionsBlock& b, Accepted accepted) {
  if (!b.deformer) return kDeformerHandled;
  UserCursorScope cursor(kOptionsCursor);
  try {
    Dialog dialog;
    if (!dialog.Build(Dialog::kLayout)) return kDeformerHandled;
    DeformerRecord edited;
    edited.settings = b.deformer->settings;
    dialog.SetRegion(b.region);
    dialog.Setup(edited);
    b.changed = 0;
    if (dialog.RunModal() == 0) return kDeformerHandled;
    // Kept because Bezier II compares the old segment count and flags with the new ones. The new
    // settings go into the deformer before `accepted` runs, since it reads them from there.
    const DeformerSettings before = b.deformer->settings;
    b.deformer->settings = edited.settings;
    accepted(dialog, before);
    b.changed = 1;
  } catch (const std::exception&) {
  }
  return kDeformerHandled;
}

}  // namespace

// ---------------------------------------------------------------------------
// Bezier

void DeformFWModalBezier::Setup(DeformerRecord& record) {
  record_ = &record;
  SetTitle(FWStr<63>("Bezier Options"), false);
  SetCheckBox(kFollowBox, record.settings.bezier.followAnchor != 0);
  ShowPoints();
  InvalidateRect(nullptr);
}

// The field number is the point's x field plus the axis: P3's z is 9 + 2 = 11. The values come
// from the record, so numbers typed but not yet read by OK are replaced.
void DeformFWModalBezier::ShowPoints() {
  const auto& P = record_->settings.bezier.controls;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      FWSetEditTextFloat(this, kPointFields[i] + k, P[std::size_t(i)][std::size_t(k)], nullptr);
}

bool DeformFWModalBezier::DoControl(FWEventHandler* control) {
  if (ItemOf(control) != kResetButton || !record_) return FWModalDialog::DoControl(control);
  // The points placed anew on the box; Cancel still drops them.
  if (region_) BezierDefaultPoints(record_->settings, region_->settings.box, nullptr);
  // GetOKResult reads the points back from the fields, so without this refill OK would put the old
  // numbers over the newly placed points.
  ShowPoints();
  InvalidateRect(nullptr);
  return true;
}

std::uint8_t DeformFWModalBezier::GetOKResult(FWView*) {
  if (!record_) return 1;
  BezierParameters& p = record_->settings.bezier;
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k) ReadNumber(kPointFields[i] + k, p.controls[std::size_t(i)][std::size_t(k)], 4);
  // Runs after all eighteen fields are read, since a roll handle's direction depends on tangents
  // that a later field could still move.
  BezierNormaliseRolls(p);
  p.followAnchor = CheckBox(kFollowBox) ? 1 : 0;
  return 1;
}

void BezierOptionsAccepted(DeformerOptionsBlock& b) {
  // The lattice is rebuilt on each OK without comparing points. `b.deformer` must not be null
  // here; Run returns early when it is.
  if (BezierWork* w = WorkOf<BezierWork>(*b.deformer); w && b.region)
    BezierBuildLattice(b.deformer->settings, b.region->settings.box, *w);
}

std::int32_t RunBezierOptions(DeformerOptionsBlock& b) {
  return Run<DeformFWModalBezier>(b, [&](DeformFWModalBezier&, const DeformerSettings&) { BezierOptionsAccepted(b); });
}

// ---------------------------------------------------------------------------
// Bezier II

void DeformFWModalBezierII::Setup(DeformerRecord& record) {
  record_ = &record;
  SetTitle(FWStr<63>("Bezier II Options"), false);
  const Bezier2Parameters& p = record.settings.bezier2;
  reset_ = false;
  // The choice is the reverse of the bit: set gives 0, clear gives 1. Flags of 0x0B give choice 0,
  // with boxes 4 and 6 ticked and 5 clear.
  choice_ = p.latticeFlags & kFollowsBit ? 0 : 1;
  // Entries count from 0, so four segments show entry 3; a count of 0 also shows entry 0.
  FWSetPopupValue(this, kSegmentPopup, std::max(0, std::int32_t(p.segments) - 1), nullptr);
  for (int bit = 1; bit <= 3; ++bit) SetCheckBox(kFirstShowBox + bit - 1, (p.latticeFlags >> bit) & 1);
  ShowPicture(kFollowPicture, kFollowIcon);
  ShowPicture(kSquarePicture, kSquareIcon);
  ShowChoice();
  InvalidateRect(nullptr);
}

void DeformFWModalBezierII::ShowChoice() {
  FWStr<255> caption;
  GetIndStringToFWString(caption, kBezier2Names, choice_ == 0 ? kFollowCaption : kSquareCaption);
  if (auto* label = FWFindControl<StaticText>(this, kCaption)) {
    label->SetText(caption);
    label->Invalidate();
  }
  // Draw frames the chosen picture, so more than the caption must be redrawn for the frame to
  // move.
  InvalidateRect(nullptr);
}

bool DeformFWModalBezierII::DoControl(FWEventHandler* control) {
  switch (ItemOf(control)) {
    // Only noted here: the points are placed in BezierIIOptionsAccepted, which Run reaches only
    // after OK.
    case kResetButton: reset_ = true; return true;
    case kFollowPicture:
    case kSquarePicture: {
      const std::int32_t chosen = ItemOf(control) == kFollowPicture ? 0 : 1;
      if (chosen != choice_) {
        choice_ = chosen;
        ShowChoice();
      }
      return true;
    }
    default: return FWModalDialog::DoControl(control);
  }
}

// The current choice framed twice, three pixels out from its picture.
void DeformFWModalBezierII::Draw(FWEvent* event, FWDrawContext* context) {
  FWModalDialog::Draw(event, context);
  FWView* picture = ViewMngr().FindViewById(choice_ == 0 ? kFollowPicture : kSquarePicture);
  if (!context || !picture) return;
  FWRect r = picture->GetFrame();
  r.left -= 3, r.top -= 3, r.right += 3, r.bottom += 3;
  FWColorSaver colours(context);
  context->SetForeColorRGB(0, 0, 0);
  context->FrameRect(r);
  r.left += 1, r.top += 1, r.right -= 1, r.bottom -= 1;
  context->FrameRect(r);
}

std::uint8_t DeformFWModalBezierII::GetOKResult(FWView*) {
  if (!record_) return 1;
  Bezier2Parameters& p = record_->settings.bezier2;
  // Clamped while still an int, before the narrowing to eight bits could wrap an out-of-range
  // value.
  p.segments = std::uint8_t(std::clamp(FWGetPopupValue(this, kSegmentPopup) + 1, 1, kBezier2MostSegments));
  // The low four bits are rebuilt from the controls and the upper ones kept: 0x5B becomes 0x50,
  // and with only box 5 ticked and choice 0 ends as 0x55.
  std::uint8_t flags = p.latticeFlags & ~std::uint8_t(0x0F);
  for (int bit = 1; bit <= 3; ++bit)
    if (CheckBox(kFirstShowBox + bit - 1)) flags |= std::uint8_t(1u << bit);
  if (choice_ == 0) flags |= kFollowsBit;
  p.latticeFlags = flags;
  return 1;
}

void BezierIIOptionsAccepted(DeformerOptionsBlock& b, const DeformerSettings& before, bool reset) {
  DeformerRecord& r = *b.deformer;
  Bezier2Work* w = WorkOf<Bezier2Work>(r);
  const DeformRegionBox* box = b.region ? &b.region->settings.box : nullptr;
  const std::int32_t from = before.bezier2.segments, to = r.settings.bezier2.segments;
  if (from != to || reset) {
    // The order matters: points first, then the lattice built from them, then the channels, which
    // are made from the points already placed. A new count replaces points moved by hand even
    // without a reset, while a reset alone leaves the channels as they are.
    if (box) Bezier2DefaultPoints(r.settings, *box, w);
    if (box && w) Bezier2BuildLattice(r.settings, *box, *w);
    if (from != to) BezierIIChangeSegmentChannels(&b, r, from, to);
  } else if (((before.bezier2.latticeFlags ^ r.settings.bezier2.latticeFlags) & kFollowsBit) && box && w) {
    // Only the follow bit alters the lattice: 0x03 to 0x06 differs in bit 0 and rebuilds, while
    // 0x03 to 0x07 changes just which handles show.
    Bezier2BuildLattice(r.settings, *box, *w);
  }
}

std::int32_t RunBezierIIOptions(DeformerOptionsBlock& b) {
  // The reset request is not in the settings, so it is read from the dialog, which is still alive
  // here.
  return Run<DeformFWModalBezierII>(b, [&](DeformFWModalBezierII& dialog, const DeformerSettings& before) {
    BezierIIOptionsAccepted(b, before, dialog.resetRequested());
  });
}
