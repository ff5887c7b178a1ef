#pragma once
// The open modeless dialogs following the scene: change codes 11 to 18 open
// an element's dialog, refresh dialogs, let them follow the element that
// changed, retitle them, redraw their previews and pass on selection
// changes.  Hidden dialogs cost nothing; the followers still change which
// element a hidden dialog shows, so it shows that element when it opens.
#include <cstdint>

#include "animator/scene/change_queue.h"

struct Element;

// What every element dialog (a TWDialog found by its id) offers the
// notices; a dialog implements the operations it has.
class ElementDialogNotices {
 public:
  virtual ~ElementDialogNotices() = default;
  virtual bool Notice_IsCurrent(const Element*) { return false; }
  virtual void Notice_MakeCurrent(Element*) {}
  // The title: 'STR#' 25500 item 1 with the element's name for "^0".
  virtual void Notice_UpdateTitle() {}
  virtual void Notice_Refresh() {}
  virtual void Notice_FirstPage() {}
  virtual void Notice_RedrawPreview() {}
  virtual void Notice_SelectionChanged() {}
  virtual void Notice_Update() {}
  virtual void Notice_Redraw() {}
};

// Dialog ids.
enum DialogNoticeId : std::int32_t {
  kDialogCamera = 400,
  kDialogLight = 401,
  kDialogGroup = 402,
  kDialogLink = 403,
  kDialogTexture = 404,
  kDialogSound = 405,
  kDialogEffector = 406,
  kDialogSmoke = 407,
  kDialogRender = 408,
  kDialogWorld = 409,
  kDialogMaterial = 410,
  kDialogKeyChannel = 411,
  kDialogSelectionSets = 412,
  kDialogMorph = 413,
  kDialogModel = 414,
  kDialogIKHandle = 415,
  kDialogConstraint = 416,
  kDialogLightingStage = 417,
  kDialogSkin = 418,
  kDialogRadiosity = 419,
  kDialogShockWave = 420,
  kDialogTimeMarkers = 421,
  kDialogForce = 422,
  kDialogGlobalIllumination = 425,
  kDialogDynamics = 430,
  kDialogEnvironment = 436,
  kDialogDeform = 8100,
};

void DialogNotice_OpenForElement(Element* element);             // 11
void DialogNotice_Refresh(std::int32_t dialogId);               // 12
void DialogNotice_SelectionChanged(std::int32_t dialogId);      // 13
void DialogNotice_RedrawPreviews(std::int32_t kind);            // 14
void DialogNotice_UpdateTitles(std::int32_t kind);              // 15
void DialogNotice_ElementChanged(Element* element);             // 16
void DialogNotice_Update(std::int32_t dialogId);                // 17
void DialogNotice_Redraw(std::int32_t dialogId);                // 18

// Codes 11 to 18 to the operation above; other codes do nothing.
void DialogNotice_Dispatch(std::int32_t code, ChangeObject object);

// The material dialog (410) made to show the element: made current when it
// is not, and while the dialog is open its title, its controls and its
// swatch follow.  Nothing without the dialog.
void EnsureMaterialDialogFor(Element* element);
