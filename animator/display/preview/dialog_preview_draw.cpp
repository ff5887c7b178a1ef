// The preview's drawing: one frame in up to three passes (surface, overlay,
// normals) that an interrupt may stop and the next Draw resumes, lists of
// groups, the texture dialog's cube and face picking.
#include <algorithm>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/preview/dialog_preview.h"
#include "animator/display/preview/dialog_preview_interaction.h"
#include "animator/display/preview/preview_subjects.h"
#include "animator/display/preview/texel_filter.h"
#include "animator/display/primitives/map_gizmos.h"
#include "animator/materials/material_engine_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/groups_services.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/TriD/trid_texture.h"

namespace {

// The values index resume_, so the three passes keep separate resume points. DrawGroupPasses runs
// them in this order.
enum Pass { kSurface, kOverlay, kNormals };

// Copies entry by entry with rows and columns kept, not transposed; the entries become float here.
Engine3D::Fmat44 ToFmat(const Atlas::Matrix4& m) {
  Engine3D::Fmat44 f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) f(r, c) = float(m.m[r][c]);
  return f;
}

Engine3D::Fcolor Opaque(const std::uint8_t rgb[3]) {
  Engine3D::Fcolor f;
  f.SetRGBBytes(rgb[0], rgb[1], rgb[2]);
  return f;
}

// Kinds listed here go to DrawSubjectBox from Draw. Of the rest, groups and list records are drawn
// as meshes, and any other kind just ends the frame.
bool DrawnAsBox(std::int32_t kind) {
  switch (kind) {
    case kKindCamera:
    case kKindModelFile:
    case kKindLight:
    case kKindEffector:
    case kKindSmoke:
    case kKindWorld:
    case kKindMaterial:
    case kKindIKHandle:
    case kKindLightingStage:
    case kKindForce:
      return true;
    default:
      return false;
  }
}

// The texel's texture when it has an image to show, else null.
Engine3D::TriD_Texture* TexelTexture(DialogDrawTexel* texel) {
  // The cast gives null for a null texel as well as for one of another type, so callers may pass
  // texel_ untested. A non-null result therefore also proves that texel_ is set.
  auto* t = dynamic_cast<DialogDrawTexel3D*>(texel);
  return t && t->HasImage() ? t->GetTexture() : nullptr;
}

// The layer the texel's projection code asks for; false leaves the layer
// as added.
void SetLayerFromTexel(GeometryDrawer& drawer, const DialogDrawTexel& texel) {
  const float p[3] = {float(texel.sizes[0]), float(texel.sizes[1]), float(texel.sizes[2])};
  // The drawer has no environment layer: the environment projection is
  // shown as the sphere it is wrapped on.
  if (texel.projectionCode == 6) {
    // Code 6 takes its own path and uses the first two sizes; the third size and shaderFlag have
    // no part in it.
    drawer.SetSphericalProjection(texel.matrix, texel.mask, p[0], p[1], 0);
    return;
  }
  drawer.SetProjectionForMapCode(texel.projectionCode, texel.matrix, texel.mask, p, texel.shaderFlag);
}

}  // namespace

// Ends a frame, finished or given up: no pass stays pending, and the next frame starts at list
// position 0 with no resume point left from this one.
void DialogDrawEngine3D::ClearPasses() {
  surfacePassPending = overlayPassPending = normalsPassPending = 0;
  listPosition = 0;
  std::fill(std::begin(resume_), std::end(resume_), 0);
}

// Builds the model matrix from up to three parts in a fixed order: the element's cached matrix,
// the extra matrix, then the orbit turn. A null argument skips its part. With both null and a view
// kind other than 7, the engine gets the plain starting matrix.
void DialogDrawEngine3D::SetSubjectModelMatrix(Element* element, const Atlas::Matrix4* extra) {
  Atlas::Matrix4 m;
  Atlas::Matrix4 cached;
  if (element && Element_GetCachedMatrix0(element, &cached)) Atlas::Matrix4::Multiply(m, cached, m);
  if (extra) Atlas::Matrix4::Multiply(m, *extra, m);
  // BuildPivotRotation adds to what m already holds, so it has to come last: the subject is placed
  // first and then turned about the view's pivot.
  if (viewKind == 7) BuildPivotRotation(this, m);
  engine_->SetModelMatrix(ToFmat(m), 2);
}

void DialogDrawEngine3D::ApplyCulling(Element* group, std::uint32_t mask) {
  int cull = 0;
  // The || binds tighter than ?:, so a one-sided group or option 0 alone is enough for 1. A mask
  // that does not select the model leaves the mode at 0.
  if (MaskSelectsModel(mask)) cull = PreviewGroupIsOneSided(group) || GetOption(0) ? 1 : 0;
  engine_->SetCullMode(cull);
}

// Points the drawer at the group's mesh for the passes that follow. The drawer borrows these lists
// from the mesh or the caller, so they must outlive the drawing. False means the group has no
// mesh, and the drawer is then left untouched.
bool DialogDrawEngine3D::LoadGroup(Element* group, std::uint32_t mask, VertexList* vertices, VertexList* normals) {
  GroupDisplayMesh* mesh = Group_GetModel(group);
  if (!mesh) return false;
  // Runs before the normals are handed to the drawer below, so that the passes draw the flipped
  // ones.
  if (GroupsServices* groups = Groups::Get()) groups->MeshApplyNormalFlips(mesh);
  GeometryDrawer& d = *drawer_;
  d.Reset();
  const bool model = MaskSelectsModel(mask);
  // A colour list that does not cover the vertices is left out rather than
  // read past its end.
  d.vertices = model && vertices ? vertices : PreviewGroupVertices(group, mask);
  const VertexColorList* colours = mesh->colours.get();
  // With 8 vertices and 6 colours the list is dropped; with 8 or more it is used. The max keeps a
  // negative count from turning into a huge unsigned number in the comparison.
  d.colours = colours && d.vertices && colours->colours.size() >= std::size_t(std::max(d.vertices->Count(), 0))
                  ? colours
                  : nullptr;
  // A group that is not smooth shaded gets no vertex normals here, which also means NormalsPass
  // has none to show for it.
  if (model && PreviewGroupIsSmoothShaded(group)) d.normals = normals ? normals : mesh->vertexNormals.get();
  if (!model) d.SetTextureSources(d.vertices, nullptr);
  d.polygons = mesh->faceSet.get();
  d.faceNormals = mesh->faceNormals.get();
  // Set for any colour list that was accepted. Whether the colours show at all is decided in
  // SurfacePass through the colour material switch.
  d.perPolygonColours = d.colours != nullptr;
  return true;
}

// Draws the mesh LoadGroup left in the drawer, in one of four ways chosen by drawStyle. The result
// is false when the drawer was stopped before the end, and DrawGroupPasses then stores where to go
// on.
bool DialogDrawEngine3D::SurfacePass(Element* group, std::uint32_t mask) {
  GeometryDrawer& d = *drawer_;
  // The engines' default material, white, filled from the subject's.
  Engine3D::TriD_MaterialRecord material(Engine3D::Fcolor{1, 1, 1, 1});
  // Without a material service the white default stays in the record.
  if (MaterialEngineServices* materials = MaterialEngine::Get()) materials->MaterialToEngineRecord(group, &material);
  engine_->SetMaterial(material);
  if (d.colours) {
    // Vertex colours take precedence in choosing the mode; face colours by themselves still enable
    // the colour material, but with mode 0.
    engine_->SetColorMaterialMode(PreviewGroupShowsVertexColours(group) ? 3 : 0);
    engine_->SetColorMaterialEnabled(PreviewGroupShowsVertexColours(group) || PreviewGroupShowsFaceColours(group));
  } else {
    engine_->SetColorMaterialEnabled(false);
  }
  bool done = true;
  const std::int32_t style = drawStyle;
  if (style == 0) {
    RegionBox box;
    // A list record's box is that of its own points, which a dialog may
    // have moved from the group's.
    if (SubjectKind() == kPreviewListKind) RegionFromVertexList(&box, 0, d.vertices, nullptr);
    else PreviewSubjectBounds(group, mask, &box);
    engine_->SetColor(PreviewElementColour());
    engine_->SetMaterialEnabled(false);
    // The drawer holds a pointer to this local box, so it is set back to null before the box goes
    // out of scope.
    d.region = &box;
    done = d.DrawWireShape();
    d.region = nullptr;
  } else if (style >= 1 && style <= 3) {
    // Material shading is off for styles 1 to 3, so the diffuse colour is set as the plain drawing
    // colour in its place.
    engine_->SetColor(material.DiffuseColor());
    engine_->SetMaterialEnabled(false);
    ApplyCulling(group, mask);
    done = d.Draw(style);
  } else if (style >= 7 && style <= 9) {
    Engine3D::TriD_Texture* texture = TexelTexture(texel_);
    // An image of no size has no texels to spread: the mesh is drawn
    // without texture and no coordinates are made for it.
    if (texture && !texture->GetImageBounds().IsEmpty()) {
      // The layer must exist before SetLayerFromTexel fills it in; a projection code the drawer
      // does not take leaves it as it was added.
      d.AppendProjection();
      SetLayerFromTexel(d, *texel_);
      // The opacity goes in before the variant key is updated, and both come before the engine
      // creates the texture.
      texture->alphaScale = texel_->opacity;
      texture->UpdateVariantKey();
      // Mode 2 needs both option 2 and style 9; styles 7 and 8 use mode 1 whatever the option
      // says.
      texture->combineMode = GetOption(2) && style == 9 ? 2 : 1;
      engine_->CreateTexture(texture);
      engine_->SetTexturingEnabled(true);
      engine_->BindTextureUnit(0, texture);
    } else {
      engine_->SetTexturingEnabled(false);
    }
    engine_->SetMaterialEnabled(true);
    ApplyCulling(group, mask);
    done = d.Draw(style);
    d.projections.clear();
    engine_->SetTexturingEnabled(false);
  } else {
    // Of the ten styles the menu offers, 4 to 6 end up here: material shading without a texture.
    engine_->SetMaterialEnabled(true);
    ApplyCulling(group, mask);
    done = d.Draw(style);
  }
  // The drawer and engine are shared with the next passes, so texture layers and colour material
  // must not stay on after this one.
  d.projections.clear();
  engine_->SetColorMaterialEnabled(false);
  return done;
}

// Draws the loaded mesh a second time in the overlay colour. A drawer without vertices or polygons
// counts as done, since otherwise the pass would stay pending for good.
bool DialogDrawEngine3D::OverlayPass() {
  GeometryDrawer& d = *drawer_;
  if (!d.vertices || !d.polygons) return true;
  // Both pointers are set aside and put back at the end, because NormalsPass works on the same
  // loaded drawer afterwards.
  const VertexColorList* colours = d.colours;
  VertexList* faceNormals = d.faceNormals;
  d.colours = nullptr;
  d.perPolygonColours = false;
  bool done;
  const std::int32_t style = drawStyle;
  if (style == 0 || style >= 7) {
    // The changed depth function applies to this one draw; the earlier value is put back so that
    // later drawing is not affected.
    const int depth = engine_->GetDepthFunction();
    engine_->SetDepthFunction(1);
    d.faceNormals = nullptr;
    engine_->SetMaterialEnabled(false);
    engine_->SetColor(Opaque(overlayColour));
    done = d.Draw(3);
    engine_->SetDepthFunction(depth);
  } else {
    // Styles 1 to 6 get a shaded overlay through drawing style 7, while style 0 and styles from 7
    // up get an unshaded one through style 3.
    engine_->SetMaterial(Engine3D::TriD_MaterialRecord(Opaque(overlayColour)));
    engine_->SetMaterialEnabled(true);
    done = d.Draw(7);
  }
  d.colours = colours;
  d.faceNormals = faceNormals;
  return done;
}

bool DialogDrawEngine3D::NormalsPass(Element* group, std::uint32_t mask) {
  GeometryDrawer& d = *drawer_;
  if (!d.vertices || !d.polygons) return true;
  engine_->SetMaterialEnabled(false);
  engine_->SetColor(Opaque(normalsColour));
  const float length = float(GetHandleScale(group, mask));
  bool done = true;
  // Vertex normals are there only if LoadGroup set them. When they are missing nothing is drawn
  // and done stays true, so the pass still finishes.
  if ((displayFlags & 2u) && d.normals) done = d.DrawNormals(length);
  if (displayFlags & 4u) {
    // DrawNormals works from what the drawer holds, so the vertex normals are hidden for this call
    // and put back after it.
    VertexList* normals = d.normals;
    d.normals = nullptr;
    done = d.DrawNormals(length);
    d.normals = normals;
  }
  return done;
}

// Runs the pending passes for the group now in the drawer, so LoadGroup must have succeeded first.
// True means nothing is left to draw; false leaves the pending flags and resume_ set for the next
// Draw.
bool DialogDrawEngine3D::DrawGroupPasses(Element* group, std::uint32_t mask, const Atlas::Matrix4* extra) {
  // A list record's matrix is its group's cached one: taken once, not twice.
  SetSubjectModelMatrix(extra ? nullptr : group, extra);
  engine_->SetColor(Engine3D::Fcolor{0, 0, 0, 1});
  // Each pass goes on where the last Draw stopped it.
  const auto run = [this](Pass pass, std::int32_t& pending, auto draw) {
    if (!pending) return;
    // The passes share one drawer that is reset on each Draw, so the place to go on from is kept
    // in resume_. If the surface stops at index 40, resume_[kSurface] becomes 40 and the pass
    // stays pending; the next Draw hands 40 back to the drawer.
    drawer_->resumeIndex = resume_[pass];
    const bool done = draw();
    resume_[pass] = done ? 0 : drawer_->resumeIndex;
    pending = done ? 0 : 1;
  };
  run(kSurface, surfacePassPending, [&] { return SurfacePass(group, mask); });
  // A pass that is switched off is cleared even if it never ran; otherwise the frame would never
  // count as finished.
  if (!(displayFlags & 1u)) overlayPassPending = 0;
  if (surfacePassPending == 0) run(kOverlay, overlayPassPending, [&] { return OverlayPass(); });
  if (!(displayFlags & 6u)) normalsPassPending = 0;
  if (overlayPassPending == 0) run(kNormals, normalsPassPending, [&] { return NormalsPass(group, mask); });
  engine_->SetColor(Engine3D::Fcolor{0, 0, 0, 1});
  return surfacePassPending == 0 && overlayPassPending == 0 && normalsPassPending == 0;
}

// The box is drawn in one go and is not resumed: the pending flags are cleared whatever
// DrawWireShape returns.
void DialogDrawEngine3D::DrawSubjectBox(Element* element, std::uint32_t mask) {
  SetSubjectModelMatrix(element, nullptr);
  RegionBox region;
  ComputeBounds(&region, mask);
  engine_->SetColor(PreviewElementColour());
  engine_->SetMaterialEnabled(false);
  drawer_->Reset();
  drawer_->region = &region;
  drawer_->DrawWireShape();
  drawer_->region = nullptr;
  ClearPasses();
}

// Goes on from listPosition, loading the record again on each Draw because the drawer was reset in
// between. A record that is missing or cannot be loaded ends the frame.
void DialogDrawEngine3D::DrawList(std::uint32_t mask) {
  for (;;) {
    PreviewListRecord* record = ListRecord(listPosition);
    if (!record || !LoadGroup(record->group, mask, record->vertices.get(), record->normals.get())) {
      ClearPasses();
      return;
    }
    // The frame ends on the record the interrupt stopped.
    if (!DrawGroupPasses(record->group, mask, &record->matrix)) return;
    if (++listPosition > ListCount()) {
      ClearPasses();
      return;
    }
    // The next record starts with all passes due. The resume points are zeroed too, since an index
    // into one mesh means nothing in another.
    surfacePassPending = overlayPassPending = normalsPassPending = 1;
    std::fill(std::begin(resume_), std::end(resume_), 0);
  }
}

// Draws as much of the frame as the interrupt allows. True says that something was attempted, not
// that the frame is complete; false means there is no engine or drawer, or nothing left to draw.
bool DialogDrawEngine3D::Draw(std::uint32_t mask) {
  if (!engine_ || !drawer_ || IsDrawingComplete()) return false;
  engine_->MakeCurrent();
  timedInterrupt_->Begin();
  drawer_->Reset();
  engine_->SetClearColor(BackgroundColour());
  ApplyLamps();
  if (ViewRecord* view = GetViewRecord()) view->SetEngineCameraForRegion(engine_, bounds);
  // A resumed frame draws over what the last Draw left.
  engine_->BeginScene(!freshFrame_);
  freshFrame_ = false;
  engine_->BeginLightPasses();
  const std::int32_t kind = SubjectKind();
  if (DrawnAsBox(kind)) {
    DrawSubjectBox(subject, mask);
  } else if (kind == kKindGroup) {
    // With null lists LoadGroup uses the group's own vertices and normals.
    if (LoadGroup(subject, mask, nullptr, nullptr)) {
      if (DrawGroupPasses(subject, mask, nullptr)) listPosition = 0;
    } else {
      ClearPasses();
    }
  } else if (kind == kPreviewListKind) {
    DrawList(mask);
  } else {
    // A kind with nothing to draw must still clear the passes, or the frame would stay pending.
    ClearPasses();
  }
  // One lighting pass is drawn.
  engine_->NextLightPass();
  // A slow drag draws coarser, down to points (style 1) and never lower.
  if (interactionMode == 2 && savedDrawStyle != 0 && timedInterrupt_->stopped && drawStyle > 1) --drawStyle;
  return true;
}

// Draws the region in the subject's own model space, with the same matrix as the subject, so the
// box turns with it in an orbit view.
void DialogDrawEngine3D::DrawBoundsOverlay(const RegionBox& region) {
  if (!engine_ || !drawer_) return;
  SetSubjectModelMatrix(subject, nullptr);
  BeginOverlay();
  engine_->SetMaterialEnabled(false);
  engine_->SetColor(Opaque(overlayColour));
  RegionBox box = region;
  drawer_->Reset();
  drawer_->region = &box;
  drawer_->DrawWireShape();
  drawer_->region = nullptr;
}

// Shows the texel on a box with the region's extents. The layer is always a flat projection here,
// whatever projection code the texel has. Without a usable image the cube is drawn untextured.
void DialogDrawEngine3D::DrawTexelCube(const RegionBox& region) {
  if (!texel_ || !engine_ || !drawer_) return;
  ViewRecord* view = GetViewRecord();
  if (!view) return;
  DisplayPMapCube cube{std::uint32_t(drawStyle)};
  double extent[3];
  RegionGetExtentVector(region, extent);
  cube.SetBox(extent[0], extent[1], extent[2], 0, 0, 0);
  cube.keepTextureLayers = true;
  Engine3D::TriD_Texture* texture = TexelTexture(texel_);
  GeometryDrawer& d = *drawer_;
  d.projections.clear();
  if (texture && !texture->GetImageBounds().IsEmpty()) {
    d.AppendProjection();
    d.SetFlatProjection(texel_->matrix, texel_->mask, float(texel_->sizes[0]), float(texel_->sizes[1]),
                        float(texel_->sizes[2]));
    texture->combineMode = 1;
    texture->alphaScale = texel_->opacity;
    texture->UpdateVariantKey();
    engine_->CreateTexture(texture);
    engine_->SetTexturingEnabled(true);
    engine_->BindTextureUnit(0, texture);
  }
  const std::uint8_t grey[4] = {127, 127, 127, 255};
  const Atlas::Matrix4 identity;
  try {
    cube.Draw(view, &d, &identity, grey);
  } catch (...) {
    // The engine and drawer also serve the normal drawing, so texturing and layers are cleared on
    // this exit as well as on the normal one.
    engine_->SetTexturingEnabled(false);
    d.projections.clear();
    throw;
  }
  engine_->SetTexturingEnabled(false);
  d.projections.clear();
}

// --- Face picking.

bool DialogDrawEngine3D::BeginPicking(std::uint32_t mask) {
  // Prepares the engine and drawer for a hit test on the group's faces; other subjects cannot be
  // picked.
  if (!engine_ || !drawer_ || SubjectKind() != kKindGroup) return false;
  GroupDisplayMesh* mesh = Group_GetModel(subject);
  if (!mesh || !mesh->faceSet || !mesh->vertices) return false;
  ViewRecord* view = GetViewRecord();
  if (!view) return false;
  // Camera, culling and model matrix are set up as for drawing, so that a window point meets the
  // face shown there.
  SetEngineCameraFromView(*view, engine_);
  engine_->BeginHitTest();
  ApplyCulling(subject, mask);
  SetSubjectModelMatrix(subject, nullptr);
  drawer_->Reset();
  drawer_->vertices = PreviewGroupVertices(subject, mask);
  drawer_->polygons = mesh->faceSet.get();
  return drawer_->vertices != nullptr;
}

// Callers fetch the polygon set from the drawer before this, because the reset comes first.
void DialogDrawEngine3D::EndPicking() {
  drawer_->Reset();
  engine_->EndHitTest();
}

// Faces are numbered from 1. The result is also 0 when picking could not begin, so a caller cannot
// tell that from a miss.
std::int32_t DialogDrawEngine3D::PickFace(std::int32_t h, std::int32_t v, double hitPoint[3]) {
  if (!BeginPicking(kPreviewModelMask)) return 0;
  const std::int32_t face = drawer_->PickPolygon(float(h), float(v), hitPoint);
  EndPicking();
  return face;
}

std::int32_t DialogDrawEngine3D::SelectFacesInRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                                   std::int32_t bottom, bool extend, std::uint32_t mask) {
  if (!BeginPicking(mask)) return 0;
  PolygonSet* faces = drawer_->polygons;
  // Extending keeps the faces already selected outside the rectangle.
  const std::vector<std::uint32_t> before = faces->attributes;
  const std::int32_t met = drawer_->SelectPolygonsInRect(float(left), float(top), float(right), float(bottom), false);
  if (extend)
    for (std::size_t p = 0; p < before.size() && p < faces->attributes.size(); ++p)
      faces->attributes[p] |= before[p] & kPolygonSelected;
  EndPicking();
  return met;
}

std::int32_t DialogDrawEngine3D::ToggleFaceAt(std::int32_t h, std::int32_t v, bool extend, std::uint32_t mask) {
  if (!BeginPicking(mask)) return 0;
  PolygonSet* faces = drawer_->polygons;
  const std::int32_t face = drawer_->PickPolygon(float(h), float(v), nullptr);
  if (face > 0) {
    // Read before the selection is cleared, so the toggle goes by the earlier state: a plain click
    // on a selected face leaves it unselected. Face 5 is entry 4, as faces count from 1.
    const std::uint32_t word = faces->attributes[std::size_t(face - 1)];
    if (!extend) faces->ClearFlagBit(0);
    // The whole word is written back with one bit flipped, so the face's other flags survive.
    faces->SetFlags(face - 1, word ^ kPolygonSelected);
  } else if (!extend) {
    // A plain click beside the mesh drops the selection; an extending click there changes nothing.
    faces->ClearFlagBit(0);
  }
  EndPicking();
  return face;
}
