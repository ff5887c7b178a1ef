#pragma once
// The light dialog (layout 401): the one modeless window in which the user
// edits one light, the dialog's light.  Made hidden at start-up, refilled
// when another light is opened in it, only hidden when closed.  Number
// fields act through the window's deferred control notice, the other
// controls at once; every edit goes into the dialog's light in one undo
// step and posts the notices the views follow.  The texture-map list and
// the area-light, photon and flare page are left out (disabled) until their
// services exist.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
struct LightElement;
class DiskImage;

constexpr std::int32_t kLightDialogId = 401;

class DFWDialogLight : public TWDialog, public ElementDialogNotices {
 public:
  DFWDialogLight();
  ~DFWDialogLight() override;

  bool Notice_IsCurrent(const Element* element) override;
  void Notice_MakeCurrent(Element* element) override;
  void Notice_UpdateTitle() override;
  void Notice_Refresh() override;
  void Notice_Update() override;

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  // Sliders 214 and 221 while they move: their fields show the value; the
  // roll dial: the roll live on the light, set with undo on release.
  bool DoControlTracking(FWEventHandler* control, FWEvent* phase) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  void DoIdle() override;

  // Set after a drag: the next idle turn shows the distance in item 20.
  bool distanceFlag = false;
  // The smoke elements the smoke popups 108 and 123 were built for.
  std::int32_t smokeCount = 0;
  // When the idle work runs next (ticks).
  std::uint32_t nextIdle = 0;
  // Drawn behind the falloff preview ('PICT' 5050, a counted reference).
  DiskImage* previewBackground = nullptr;

 private:
  void GeneralField(LightElement* l, std::int32_t item);
  void RangeField(LightElement* l, std::int32_t item);
  void ShadowField(LightElement* l, std::int32_t item);
  void VolumeField(LightElement* l, std::int32_t item);
  void GeneralControl(LightElement* l, std::int32_t item);
  bool PageControl(LightElement* l, std::int32_t item);
  void TypeChosen(LightElement* l, std::int32_t entry);
  void ObjectListControl(LightElement* l, std::int32_t item);
};

// Module operations.  Each does nothing harmful without a dialog or a light.
// Start-up: false never ends it (a dialog that cannot be made stays none).
bool CreateLightDialog();
void DestroyLightDialog();
DFWDialogLight* LightDialog();
void OpenLightDialogFor(Element* light);
void CloseLightDialog();
void LightDialogRebuild();
void LightDialogSetTitle();
void LightDialogSetElement(Element* light);
void LightDialogClearElement();
Element* LightDialogElement();
bool IsLightDialogElement(const Element* element);
void LightDialogMarkDistance();
// A value an interactive drag is changing, drawn without changing the light:
// 1 position, 2 target point, 3 roll, 41 inner cone, 42 cone, 62 and 63 the
// two sizes.
void LightDialogShowLiveValue(Element* element, std::int32_t kind, const double* value);
void LightDialogGIChanged();

// The colour buttons and the roll dial: made once, filled from the light, a
// colour button's notice (false for other items) and the dial's drag
// phases (false for other controls).
void LightDialogInstallDial(FWWindow* dialog);
void LightDialogShowRoll(FWWindow* dialog, double roll);
void LightDialogFillColours(FWWindow* dialog, Element* light);
bool LightDialogColourControl(FWWindow* dialog, Element* light, std::int32_t item);
bool LightDialogDialTracking(DFWDialogLight* dialog, FWEventHandler* control, std::int32_t phase);
// Ends a roll drag that a closing dialog leaves.
void LightDialogForgetRollDrag();
// The curve graph: made once, refreshed from the shown curve, and its
// points' drag (false for other controls).
void LightDialogInstallGraph(FWWindow* dialog);
void LightDialogRefreshCurveGraph(FWWindow* dialog, LightElement* l);
bool LightDialogGraphTracking(FWWindow* dialog, FWEventHandler* control, std::int32_t phase);

// The setting of a dialog item copied from the dialog's light to another
// element, when it differs there.
void CopyLightSetting(Element* source, Element* target, std::int32_t item);

// The pieces the pages share.
void LightDialogFill(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshForType(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshConeCaption(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshRangeMode(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshRangeFields(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshPhotonRadius(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshCurveFields(DFWDialogLight* d, LightElement* l);
void LightDialogFillShadowPage(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshGIItems(DFWDialogLight* d, LightElement* l);
void LightDialogFillVolumePage(DFWDialogLight* d, LightElement* l);
void LightDialogRebuildSmokePopups(DFWDialogLight* d, LightElement* l);
void LightDialogFillObjectList(DFWDialogLight* d, LightElement* l);
// The geometry page: its name drawing, its controls (false for others), its
// scale fields and its fill (the source items are not filled: they follow
// the user's choice).
void LightDialogInstallGeometry(DFWDialogLight* d);
bool LightDialogGeometryControl(DFWDialogLight* d, LightElement* l, std::int32_t item);
void LightDialogGeometryField(DFWDialogLight* d, LightElement* l, std::int32_t item);
void LightDialogFillGeometry(DFWDialogLight* d, LightElement* l);
// Whether a change of rangeOn or dropoffType may go ahead (it may ask).
bool LightDialogConfirmDropoffChange(LightElement* l);
