#pragma once
// The small interactive 3-D picture of the element a modeless dialog edits,
// drawn inside a rectangle of the dialog window.  `DialogDrawView` is the
// abstract preview with its state, seven views and bounds;
// `DialogDrawEngine3D` draws it through a display engine of its own on a
// port of the dialog, in passes that an interrupt may stop and a later Draw
// resumes.  The gestures, menus and drag protocol are in
// dialog_preview_interaction.h.
//
// View kinds: 1 to 7 a 3-D picture (7 turned about the pivot by the
// angles), 9 and 10 none.  Draw styles 0 box to 9, as the views' shading
// modes.  Options: bit 0 cull back faces, bit 1 the two preview lamps, bit 2
// the second texturing mode in style 9.  Display flags: bit 0 the overlay
// pass, bit 1 vertex normals, bit 2 face normals.  Interaction modes: 0 draw
// completely, 1 in time slices, 2 in time slices lowering the style while a
// drag is too slow.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/display/drawing/draw_interrupt.h"
#include "animator/display/drawing/view_record.h"
#include "animator/scene/region_box.h"
#include "animator/views/TriD/trid_light_record.h"
#include "base/fw_rect.h"
#include "base/math/matrix4.h"

class FWWindow;
class GeometryDrawer;
class DialogDrawTexel;
class DialogDrawView;
struct Element;
struct VertexList;

namespace Engine3D {
class TriD_Engine;
class TriD_WindowPort;
}  // namespace Engine3D

// Element kind of a preview list's records.
constexpr std::int32_t kPreviewListKind = 1000;

// One group of a preview list, with private copies of its lists.
struct PreviewListRecord {
  Element* group = nullptr;
  Atlas::Matrix4 matrix;  // the group's cached matrix when listed
  RegionBox bounds;       // with the 3-D model's mask
  std::unique_ptr<VertexList> vertices;
  std::unique_ptr<VertexList> normals;  // null unless smooth-shaded

  // The bounds of the record's own vertices, after they were changed (a
  // dialog morphing them) or when the group has none stored.
  void BoundsFromVertices();
};

// Stops a drawing once the mouse moves with the button held.
class DialogDrawInterrupt : public DisplayDrawInterrupt {
 public:
  DialogDrawInterrupt();
  bool ShouldInterrupt() override;
  // Not stopped; the mouse as it is now.
  void Reset();

  FWPoint lastMouse;
  bool stopped = false;
};

// Stops a drawing after the preview's redraw interval, except in mode 0.
class DialogDrawInteractive : public DisplayDrawInterrupt {
 public:
  explicit DialogDrawInteractive(DialogDrawView* preview);
  // Not stopped, the interval by the mode, the deadline from now.
  void Begin();
  bool ShouldInterrupt() override;

  DialogDrawView* preview;
  bool stopped = false;
};

class DialogDrawView {
 public:
  // What moves during a dialog's drag, drawn after the preview in each pass.
  class Action {
   public:
    virtual ~Action() = default;
    virtual void Draw(DialogDrawView* view) = 0;
  };

  // The frame is the rectangle inset by 2.
  DialogDrawView(FWWindow* dialog, const FWRect& rect);
  virtual ~DialogDrawView() = default;
  DialogDrawView(const DialogDrawView&) = delete;
  DialogDrawView& operator=(const DialogDrawView&) = delete;

  virtual Engine3D::TriD_Engine* GetEngine() { return nullptr; }
  virtual void SetSubject(Element* element, std::uint32_t mask);
  virtual void RefreshSubject(std::uint32_t mask);
  virtual void CreateEngine() {}
  virtual void DestroyEngine() {}
  // Marks the frame of the dialog for painting.
  virtual void Redraw();
  virtual void RestartDrawing() {}
  virtual void PlaceLamps() {}
  virtual void ResetStyle() {}
  virtual void SetFrame(const FWRect& rect, bool resetViews, std::uint32_t mask);
  virtual void ViewKindChanged() {}
  virtual void ClearBackground() {}
  virtual void BeginOverlay() {}
  virtual void BeginOverlayLit() {}
  virtual void ApplyLamps() {}
  // Nothing left of the frame: the surface pass and the list done, and the
  // overlay and normals passes when their display flags ask for them.
  virtual bool IsDrawingComplete() const;
  virtual void EndScene() {}
  virtual bool DrawInteractive(std::uint32_t mask);
  virtual bool Draw(std::uint32_t mask);
  virtual DialogDrawTexel* GetTexel() = 0;
  virtual void SetTexel(DialogDrawTexel* texel) = 0;
  virtual void ReleaseTexel() = 0;
  // The subject's bounds by its kind; false (with the unit box) for a kind
  // the preview does not know.
  virtual bool ComputeBounds(RegionBox* region, std::uint32_t mask);
  // A tenth of the radius of the element's bounds: the normals' length.
  virtual double GetHandleScale(Element* element, std::uint32_t mask);

  // The view record of the current view kind, null for kinds 9 and 10.
  ViewRecord* GetViewRecord();
  bool GetOption(int bit) const { return (options >> bit) & 1u; }
  void SetOption(int bit, bool value);
  void SetDisplayFlag(int bit, bool value);

  FWWindow* dialog;
  FWRect frame;
  std::uint32_t displayFlags = 0;
  std::int32_t viewKind = 7;
  Element* subject = nullptr;
  RegionBox bounds;
  double pivot[3] = {0, 0, 0};
  double angles[3] = {0, 0, 0};
  std::int32_t redrawInterval = 20;
  std::int32_t engineKind = 1;
  std::int32_t drawStyle = 0;
  std::uint32_t options = 3;
  std::int32_t interactionMode = 1;
  std::int32_t savedDrawStyle = 0;
  bool dragging = false;
  std::int32_t surfacePassPending = 1;
  std::int32_t listPosition = 1;
  // A colour the dialog chose for the background (A, R, G, B) in place of
  // the views' own while customBackground is set.
  std::uint8_t background[4] = {255, 0, 0, 0};
  bool customBackground = false;
  Engine3D::Fcolor BackgroundColour() const;
  std::uint8_t overlayColour[3] = {0, 255, 0};
  std::int32_t overlayPassPending = 1;
  std::uint8_t normalsColour[3] = {255, 0, 0};
  std::int32_t normalsPassPending = 1;
  ViewRecord views[7];
  // The records of a preview list (the subject while it is one).
  std::vector<std::unique_ptr<PreviewListRecord>> list;
  // Stands for the list as the subject.
  bool subjectIsList = false;

  // The subject's element kind, kPreviewListKind for a list, 0 for none.
  std::int32_t SubjectKind() const;
};

class DialogDrawEngine3D : public DialogDrawView {
 public:
  // Creates the port, the lamps and interrupts, takes the draw style and
  // engine kind from the preferences, creates the engine and clears it.
  DialogDrawEngine3D(FWWindow* dialog, const FWRect& rect);
  ~DialogDrawEngine3D() override;

  Engine3D::TriD_Engine* GetEngine() override { return engine_; }
  Engine3D::TriD_WindowPort* GetPort() const { return port_.get(); }
  GeometryDrawer* GetDrawer() const { return drawer_.get(); }
  void SetSubject(Element* element, std::uint32_t mask) override;
  void RefreshSubject(std::uint32_t mask) override;
  // A failure leaves no engine: the preview draws nothing.
  void CreateEngine() override;
  void DestroyEngine() override;
  void RestartDrawing() override;
  void PlaceLamps() override;
  void ResetStyle() override;
  void SetFrame(const FWRect& rect, bool resetViews, std::uint32_t mask) override;
  void ViewKindChanged() override;
  void ClearBackground() override;
  void BeginOverlay() override;
  void BeginOverlayLit() override;
  void ApplyLamps() override;
  void EndScene() override;
  bool DrawInteractive(std::uint32_t mask) override;
  bool Draw(std::uint32_t mask) override;
  // Draws the next part of the picture, then what `over` draws over it, and
  // puts it on the window.  A finished picture is put there again, since the
  // window painted over it; an engine that kept no copy draws it anew.
  void DrawAndShow(std::uint32_t mask, Action* over = nullptr);
  DialogDrawTexel* GetTexel() override { return texel_; }
  void SetTexel(DialogDrawTexel* texel) override { texel_ = texel; }
  void ReleaseTexel() override;

  // Points are the port's: from the frame's top-left corner.  The 1-based
  // number of the face under the point, 0 for none.
  std::int32_t PickFace(std::int32_t h, std::int32_t v, double hitPoint[3]);
  std::int32_t SelectFacesInRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                                 bool extend, std::uint32_t mask);
  std::int32_t ToggleFaceAt(std::int32_t h, std::int32_t v, bool extend, std::uint32_t mask);
  // The texture dialog's cube, textured flat by the texel.
  void DrawTexelCube(const RegionBox& region);
  // The box's edges over the picture in the overlay colour, on the
  // subject's model matrix; called between Draw and EndScene.
  void DrawBoundsOverlay(const RegionBox& region);

  void SetBounds(const RegionBox& region);
  // A group with a display mesh and vertex list becomes a list record
  // (the subject when it is the first); null otherwise, the list unchanged.
  PreviewListRecord* AddGroupToList(Element* element);
  void ClearList();
  std::int32_t ListCount() const { return std::int32_t(list.size()); }
  PreviewListRecord* ListRecord(std::int32_t n) const;
  // The engine's model matrix for the element (cached matrix, the extra one,
  // the orbit in view kind 7).
  void SetSubjectModelMatrix(Element* element, const Atlas::Matrix4* extra);
  void ReleaseTexelTexture();
  // Every view record framed afresh, or only its rectangles kept up.
  void FrameViews(std::uint32_t mask);
  void InitViewRecord(std::int32_t kind, std::uint32_t mask);

  Engine3D::TriD_LightRecord lampA, lampB, cameraLamp;
  bool lampsNeedRegistering = true;
  bool viewsNeedResetting = true;

 private:
  void RegisterLamps();
  // The engine re-made on the port, with the old engine's textures.
  void RecreateEngineKeepingTextures();
  // The culling of the mask and subject.
  void ApplyCulling(Element* group, std::uint32_t mask);
  // Hands a group's mesh to the drawer; false without one.
  bool LoadGroup(Element* group, std::uint32_t mask, VertexList* vertices, VertexList* normals);
  // The three passes of one group; true when all are done.
  bool DrawGroupPasses(Element* group, std::uint32_t mask, const Atlas::Matrix4* extra);
  bool SurfacePass(Element* group, std::uint32_t mask);
  bool OverlayPass();
  bool NormalsPass(Element* group, std::uint32_t mask);
  void DrawSubjectBox(Element* element, std::uint32_t mask);
  void DrawList(std::uint32_t mask);
  void ClearPasses();
  // A picking pass over the subject group's faces; null drawer when the
  // subject cannot be picked.
  bool BeginPicking(std::uint32_t mask);
  void EndPicking();

  std::unique_ptr<Engine3D::TriD_WindowPort> port_;
  Engine3D::TriD_Engine* engine_ = nullptr;
  std::unique_ptr<GeometryDrawer> drawer_;
  std::unique_ptr<DialogDrawInterrupt> mouseInterrupt_;
  std::unique_ptr<DialogDrawInteractive> timedInterrupt_;
  DialogDrawTexel* texel_ = nullptr;
  // Where each pass's drawing stopped, for the next Draw to go on.
  std::int32_t resume_[3] = {0, 0, 0};
  // The next Draw starts a new picture (clears it).
  bool freshFrame_ = true;
};
