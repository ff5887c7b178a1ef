#include "animator/elements/photon_dialogs.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include "animator/elements/light_accessors.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/shell/dialog_helpers.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/controls/list_box.h"
#include "framework/controls/radio_button_set.h"
#include "framework/view_manager.h"

namespace {

constexpr int kAlerts = 25102, kNoQualifyingLight = 214;
constexpr std::int32_t kPositive = 5;
constexpr std::uint32_t kCompareListOptions = 0x1187e;

// The world's global illumination switch at time 0 (edges are not drawn
// with it on).
bool WorldIlluminationOn() {
  Element* world = Element_FirstOfKind(kKindWorld);
  return world && std::uint8_t(LightValueAt(world, 2510, 0)) != 0;
}

// The project's reader refuses a step or a percentage that is not a positive
// float (the renderer's edge cuts would never end): a derived value outside
// that range is not stored.
bool FitsPositiveFloat(double v, float* out) {
  if (!(v >= double(std::numeric_limits<float>::min()) && v <= double(std::numeric_limits<float>::max())))
    return false;
  *out = float(v);
  return true;
}

// A radius that is no finite number (a light of no photon power) sizes no
// step: the dialog shows it as no qualifying light.
double UsableRadius(double r) {
  if (!std::isfinite(r)) return -1;
  return r >= 0 && r < 0.0001 ? 0.0001 : r;
}

}  // namespace

DPhotonMapBakeDialog::DPhotonMapBakeDialog(PhotonBakeSettings* settings, double minimumRadius)
    : settings_(settings), radius_(UsableRadius(minimumRadius)) {}

bool DPhotonMapBakeDialog::Build(const FWString& lightName) {
  try {
    if (!Create(nullptr, kPhotonBakeDialogId)) return false;
    SetTitle(FWDynamicString("Database Options"), true);
    Dialog_AlignRadioSet(this, kMaster, kLength, kPercent);
    Fill(lightName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void DPhotonMapBakeDialog::Fill(const FWString& lightName) {
  PhotonBakeSettings& s = *settings_;
  const bool edges = s.mode == 2 && !WorldIlluminationOn();
  Dialog_SetControlActive(this, kShowEdges, edges);
  FWSetCheckBoxValue(this, kShowEdges, edges && s.showEdges != 0, nullptr);
  Dialog_SetControlVisible(this, kEdgeColour, edges);
  char count[32];
  std::snprintf(count, sizeof count, "%d", int(s.segmentsCount));
  Dialog_SetEditText(this, kCount, FWDynamicString(count), nullptr);
  Dialog_SetColorButtonValue(this, kEdgeColour, s.edgeColor);
  FWSetRadioButtonSetValue(this, kMaster, s.useSegmentPercent ? 1 : 0, nullptr);
  if (radius_ < 0) {
    for (std::int32_t id : {kLength, kMaster, kPercent}) Dialog_SetControlActive(this, id, false);
    Dialog_SetEditText(this, kLength, FWDynamicString("N/A"), nullptr);
    Dialog_SetEditText(this, kPercent, FWDynamicString("N/A"), nullptr);
    FWDynamicString none;
    GetIndStringToFWString(none, kAlerts, kNoQualifyingLight);
    Dialog_SetControlText(this, kMinRadius, none, nullptr);
    return;
  }
  char text[320];
  std::snprintf(text, sizeof text, "Min Radius = %.2f (%.*s)", radius_, int(lightName.Length()), lightName.Data());
  Dialog_SetControlText(this, kMinRadius, FWDynamicString(text), nullptr);
  ShowDerived(false);
}

void DPhotonMapBakeDialog::ShowDerived(bool store) {
  PhotonBakeSettings& s = *settings_;
  const bool percent = s.useSegmentPercent != 0;
  // The field that is not the master shows what the master gives.
  float length = s.segmentLength, share = s.segmentPercent;
  const bool fits = percent ? FitsPositiveFloat(radius_ * s.segmentPercent / 100, &length)
                            : FitsPositiveFloat(s.segmentLength / radius_ * 100, &share);
  if (store && fits) s.segmentLength = length, s.segmentPercent = share;
  Dialog_SetControlActive(this, kLength, !percent);
  Dialog_SetControlActive(this, kPercent, percent);
  Dialog_SetFloatText(this, kLength, length, 2, nullptr);
  Dialog_SetFloatText(this, kPercent, share, 2, nullptr);
}

bool DPhotonMapBakeDialog::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  if (view && view->GetItemId() == kMaster) {
    settings_->useSegmentPercent = FWGetRadioButtonSetValue(this, kMaster) == 1 ? 1 : 0;
    if (radius_ >= 0) ShowDerived(true);
    return true;
  }
  return FWModalDialog::DoControl(control);
}

void DPhotonMapBakeDialog::HandleControl(FWView* view) {
  if (!view || radius_ < 0) return;
  PhotonBakeSettings& s = *settings_;
  switch (view->GetItemId()) {
    case kLength: {
      float length = s.segmentLength, share = 0;
      if (!Dialog_GetFloat32Field(this, kLength, kPositive, length, nullptr)) return;
      if (!FitsPositiveFloat(length / radius_ * 100, &share)) {
        Dialog_SetFloatText(this, kLength, s.segmentLength, 2, nullptr);
        return;
      }
      s.segmentLength = length, s.segmentPercent = share;
      Dialog_SetFloatText(this, kPercent, s.segmentPercent, 2, nullptr);
      return;
    }
    case kPercent: {
      float share = s.segmentPercent, length = 0;
      if (!Dialog_GetFloat32Field(this, kPercent, kPositive, share, nullptr)) return;
      if (!FitsPositiveFloat(share * radius_ / 100, &length)) {
        Dialog_SetFloatText(this, kPercent, s.segmentPercent, 2, nullptr);
        return;
      }
      s.segmentLength = length, s.segmentPercent = share;
      Dialog_SetFloatText(this, kLength, s.segmentLength, 2, nullptr);
      return;
    }
    default: return;
  }
}

std::uint8_t DPhotonMapBakeDialog::GetOKResult(FWView* button) {
  Dialog_CommitPendingEdits();
  PhotonBakeSettings& s = *settings_;
  s.useSegmentPercent = FWGetRadioButtonSetValue(this, kMaster) == 1 ? 1 : 0;
  Dialog_GetIntField(this, kCount, kPositive, s.segmentsCount, nullptr);
  s.showEdges = FWGetCheckBoxValue(this, kShowEdges) ? 1 : 0;
  Dialog_GetColorButtonValue(this, kEdgeColour, s.edgeColor);
  return FWModalDialog::GetOKResult(button);
}

bool RunPhotonMapBakeDialog(PhotonBakeSettings* settings, const FWString& lightName, double minimumRadius) {
  if (!settings) return false;
  PhotonBakeSettings edited = *settings;
  try {
    DPhotonMapBakeDialog dialog(&edited, minimumRadius);
    if (!dialog.Build(lightName) || dialog.RunModal() == 0) return false;
  } catch (const std::exception&) {
    return false;
  }
  *settings = edited;
  return true;
}

bool DPhotonCompareWarning::Build(const PhotonCompareList& list) {
  if (!Create(nullptr, kPhotonCompareDialogId)) return false;
  SetTitle(FWDynamicString("Warning"), true);
  FWView* place = ViewMngr().FindViewById(kPlace);
  if (!place) return false;
  auto* box = new ListBox;
  box->Init(this, place->GetFrame());
  box->SetFlags(kCompareListOptions);
  box->SetItemId(kList);
  box->SetCommandTarget(this);
  place->AddLastChild(box);
  std::int32_t first = -1, row = 0;
  for (const PhotonCompareList::Item& item : list.items) {
    box->AddItem(FWDynamicString(item.label.c_str()), row, item.match ? nullptr : mismatch_.Get(kMismatchPicture));
    if (!item.match && first < 0) first = row;
    ++row;
  }
  if (first >= 0) box->SelectItem(first);
  return true;
}

bool RunPhotonCompareWarning(const PhotonCompareList& list) {
  try {
    DPhotonCompareWarning warning;
    if (!warning.Build(list)) return true;
    return warning.RunModal() != 0;
  } catch (const std::exception&) {
    // A warning that cannot be shown does not keep the user from the file.
    return true;
  }
}
