#pragma once
// The light dialog (layout 401): the one modeless window in which the user
// edits one light, the dialog's light.  Made hidden at start-up, refilled
// when another light is opened in it, only hidden when closed.  Number
// fields act through the window's deferred control notice, the other
// controls at once; every edit goes into the dialog's light in one undo
// step and posts the notices the views follow.  The flare plug-ins and the
// photon-map file and bake dialogs are reached through LightFlarePhoton.
#include <cstdint>

#include "animator/shell/dialog_notices.h"
#include "animator/shell/tw_dialog.h"

struct Element;
struct LightElement;
struct SelectionSet;
struct Channel;
namespace Atlas {
struct ObjectNode;
}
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
  // 181 while the texture-map list has the keyboard focus.
  void FocusChanged(FWView* view) override;

  // Set after a drag: the next idle turn shows the distance in item 20.
  bool distanceFlag = false;
  // The smoke elements the smoke popups 108 and 123 were built for.
  std::int32_t smokeCount = 0;
  // When the idle work runs next (ticks).
  std::uint32_t nextIdle = 0;
  // 181 while the texture-map list 1182 has the focus, else 0.
  std::int32_t focusFrame = 0;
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

// The texture-map list 1182: made once over the dialog's light, filled
// from the light, its list and buttons (false for other items).  Maps
// dropped or pasted on it are added to the light as its kind-23 maps.  The
// shell's Copy asks whether the list has the focus (and a selected row) and
// copies its selected maps.
void LightDialogInstallMapList(DFWDialogLight* d, Element* const* light);
void LightDialogFillMapList(DFWDialogLight* d, LightElement* l);
bool LightDialogMapListControl(DFWDialogLight* d, LightElement* l, std::int32_t item);
void FillLightDialogList(Atlas::ObjectNode* maps, Channel* channels);
bool LightDialogListHasFocus();
bool LightDialogListFocus(bool* hasSelection);
void LightDialogCopyMaps();

// The area-light, flare and photon pages.
void LightDialogFillAreaPage(DFWDialogLight* d, LightElement* l);
void LightDialogFillFlarePage(DFWDialogLight* d, LightElement* l);
void LightDialogFillPhotonPage(DFWDialogLight* d, LightElement* l);
void LightDialogFillPortSetPopup(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshPortSet(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshAreaEmission(DFWDialogLight* d, LightElement* l);
void LightDialogSetAreaEmission(LightElement* l, std::int32_t entry);
void LightDialogFillFlarePopup(DFWDialogLight* d, LightElement* l);
void LightDialogChooseFlare(DFWDialogLight* d, LightElement* l, std::int32_t entry);
// Keeps the photon count (157), its footprint radius (158) and slider 229
// in step; the source item is the one that changed (0: neither).
void LightDialogRefreshPhotonCount(DFWDialogLight* d, LightElement* l, std::int32_t source);
void LightDialogRefreshBakeStep(DFWDialogLight* d, LightElement* l);
void LightDialogRefreshShadowCone(DFWDialogLight* d, LightElement* l);
// Stores the check box's state as the photon-map flag bit and ends the undo
// step that is open; true when the bit changed.
bool LightDialogPhotonBitFromCheck(DFWDialogLight* d, LightElement* l, std::int32_t item, int bit);
void LightDialogRecordPhotonFlags(LightElement* l);
// Asks to switch range and physical dropoff on; when the user agrees they
// are set in an undo step left open for the caller's change, and true
// tells that the caller must end it.
bool LightDialogOfferPhysicalDropoff(DFWDialogLight* d, LightElement* l, std::int32_t item);
// True when baking was switched on or off.
bool LightDialogSetBaking(DFWDialogLight* d, LightElement* l, std::int32_t entry);
void LightDialogSetGlobalPhotonMode(DFWDialogLight* d, std::int32_t entry);
// The pages' fields and controls (false for other items), slider 229 while
// it moves, and the copy of their settings (false for other items).
bool LightDialogPageField(DFWDialogLight* d, LightElement* l, std::int32_t item);
bool LightDialogPageControl(DFWDialogLight* d, LightElement* l, std::int32_t item);
bool LightDialogPhotonSliderTracking(DFWDialogLight* d, LightElement* l, std::int32_t phase);
bool CopyLightPageSetting(LightElement* source, LightElement* target, std::int32_t item);
void CopyLightPhotonBit(Element* source, Element* target, int bit);
void CopyLightPhotonFileMode(Element* source, Element* target);
void CopyLightBakeMode(Element* source, Element* target);
// The polygons of the set's shown groups whose channel 1000 is on.
std::int32_t SelectionSetPolygonCount(const SelectionSet* set);
