#pragma once
// The smoke dialog (layout 407): the smoke's transform, its switch and
// texture form, the texture's eleven channels, the texture space's offsets
// and scales, and a preview of the texture that renders a few rows on each
// idle call and zooms and pans with the mouse.  Modeless, made hidden at
// start-up; every edit is one undo step.
#include <cstdint>
#include <memory>

#include "animator/rigging/commands/element_dialog_base.h"
#include "base/fw_rect.h"
#include "base/smoke_texture.h"
#include "framework/event_handler.h"

class ImageBuffer;
struct Element;
struct SmokeElement;

// The preview's image and renderer, one pixel inside item 8.
struct SmokePreviewPane {
  FWRect rect;
  std::unique_ptr<ImageBuffer> image;
  Atlas::SmokePreviewPtr renderer;
};

class DFWDialogSmoker : public RiggingElementDialog {
 public:
  enum Item : std::int32_t {
    kOption = 3,
    kOffsetX = 5,
    kPreview = 8,
    kTextureScale = 11,
    kPositionX = 13,
    kPositionMode = 16,
    kScaleX = 18,
    kRotationX = 22,
    kVariant = 37,
    kTextureScaleZ = 38,
    kZoomOut = 1002,
    kZoomIn = 1003,
  };
  DFWDialogSmoker();
  ~DFWDialogSmoker() override;

  // Every control from the shown smoke, and the preview rebuilt.
  void Fill() override;
  void RefreshPreview();
  void ShowDragValues(std::int32_t code, const double* values);

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoControlContextClick(FWEventHandler* control) override;
  void DrawUserView(FWDrawContext* context, FWView* view) override;
  // The preview's next rows, drawn while the dialog is visible.
  void DoIdle() override;

  // The texture view; each shows offsets X, Y and scale X and rebuilds the
  // preview, one undo step.
  void ResetView();
  void PanBy(double dh, double dv);
  void ZoomBy(double f);
  void ZoomAt(double f, double dh, double dv);
  // The press in the preview at a window point, by tool and keys.
  void PressPreview(FWPoint where, std::int16_t tool, std::uint32_t keys);

  const SmokePreviewPane& Pane() const { return pane_; }
  // Whether the preview shows every row of the last parameters.
  bool PreviewDone() const;

 private:
  class PaneClicks : public FWEventHandler {
   public:
    explicit PaneClicks(DFWDialogSmoker* owner) : owner_(owner) {}
    bool DoMouseDown(FWEvent* event) override;

   private:
    DFWDialogSmoker* owner_;
  };

  SmokeElement* Shown() const;
  void ShowTextureView();
  void AfterTextureEdit(bool changed);
  bool EditTextureField(std::int32_t item);
  bool EditChannelField(std::int32_t item);
  void SetOption(bool on);
  void SetVariant(bool on);
  void DrawPane(FWDrawContext* context);
  void ClickZoom(FWPoint where, double f);
  void ZoomBox(FWPoint where);
  void PanDrag(FWPoint where);

  SmokePreviewPane pane_;
  PaneClicks clicks_{this};
  FWPoint press_{};
  bool ownsNoiseTable_ = false;
};

// Copies the option byte (item 3) or the variant switch (item 37) of the
// shown smoke to another, recorded for undo; nothing when they agree.
void SmokeDialogApplySetting(Element* shown, Element* other, std::int32_t item);

bool SmokeDialogCreate();
void SmokeDialogDestroy();
DFWDialogSmoker* SmokeDialog();
void SmokeDialogShow(Element* element);
void SmokeDialogClose();
void SmokeDialogSetElement(Element* element);
void SmokeDialogForgetElement();
Element* SmokeDialogElement();
bool SmokeDialogHasElement(const Element* element);
void SmokeDialogRefresh();
void SmokeDialogUpdate();
void SmokeDialogUpdateTitle();
void SmokeDialogDragPoint(Element* element, std::int32_t valueKind, const double* values);
// The editor the program's editor door opens the dialog by, and the undo
// replay's restore of the smoke's own fields.
void SmokeDialog_Install();
