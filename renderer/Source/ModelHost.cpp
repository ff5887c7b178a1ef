// The model plug-ins' callback: reading the frame's groups, adding vertices
// and facets to the output group, starting new output groups, and the
// group's override records for change.
#include "renderer/Source/ModelHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "renderer/Source/FactReader.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupFinish.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/VertexProcessing.h"
#include "renderer/services/errors/UError.h"

namespace {

// Serves the calls a model plug-in makes to read the frame's groups and to build new ones.
// ModelHost finds the handler for a code in kModelTable; a handler checks the block's size before
// it reads the block, and answers 0 for done, 1 for no memory or an abort, or 3 for an invalid
// request. The handlers share a ModelPluginContext with the source group, the open output group
// and a group pending duplication. A new-group call finishes the previous output and opens the
// next, the add calls fill it, and PluginCompleteGroup closes it.
constexpr std::int32_t kDone = 0, kNoMemory = 1, kInvalid = 3;
constexpr ModuleTag kHostTag = Atlas::MakeFourCC("HOST");

// Reads the pointer at the very start of the block, so the size must have been checked first.
ModelPluginContext* ContextOf(void* block) { return static_cast<ModelPluginContext*>(*static_cast<void**>(block)); }

// A handle a plug-in gives back is trusted only when it names a group of
// the frame: a stale or made-up value answers 3 rather than being used.
GroupRec* FrameGroup(const void* handle) {
  if (!handle) return nullptr;
  // Only addresses are compared, so the handle is not dereferenced before it is known to be a
  // group in the list.
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next)
    if (g == handle) return g;
  return nullptr;
}

void* HandleAt(const void* block, std::size_t offset) {
  void* p;
  std::memcpy(&p, static_cast<const unsigned char*>(block) + offset, sizeof p);
  return p;
}

// A coord's optional fields lie at byte offsets held by its group. An offset has meaning only
// while the group's matching kGroupStores flag is set, so test the flag before using it.
unsigned char* Slot(Coord* c, std::uint32_t offset) { return reinterpret_cast<unsigned char*>(c) + offset; }

// p x M with the translation (row vectors).
void Transform(const double p[3], const Matrix4& m, double out[3]) {
  // The input is read again for each output column, so p and out must not be the same array.
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
}

ARGB GroupColour(const GroupRec* g) {
  // A group without override records counts as opaque white.
  return g->overrides ? g->overrides->attributes.colour2 : ARGB{255, 255, 255, 255};
}

// ---------------------------------------------------------------- simple services

std::int32_t DoModelAllocate(std::uint32_t size, void* block) {
  if (size < 40) return kInvalid;
  auto* b = static_cast<HostAllocBlock*>(block);
  // The context comes from the block's refcon field here, not from its first pointer as in the
  // other handlers.
  auto* context = static_cast<ModelPluginContext*>(b->refcon);
  return context ? ResizeCallBlocks(b, &context->header) : kInvalid;
}

std::int32_t DoModelDeleteGroup(std::uint32_t size, void* block) {
  if (size < 16 || !ContextOf(block)) return kInvalid;
  GroupRec* g = FrameGroup(HandleAt(block, 8));
  if (!g) return kInvalid;
  // Deleting only clears the prepare flag. The group stays in the frame's list, so its handle goes
  // on being accepted.
  g->flags &= ~kGroupPrepare;
  return kDone;
}

std::int32_t DoModelGetGroupData(std::uint32_t size, void* block) {
  if (size < 32 || !ContextOf(block)) return kInvalid;
  auto* b = static_cast<HostGroupDataBlock*>(block);
  GroupRec* g = FrameGroup(b->group);
  if (!g) return kInvalid;
  b->block = g->pluginData;
  b->value = g->pluginDataWord;
  // The size is measured from the block itself, so a pointer stored by DoModelSetGroupData has to
  // be one that GetBlockSize can measure, or null, which reads as size 0.
  b->size = g->pluginData ? static_cast<std::uint32_t>(GetBlockSize(g->pluginData)) : 0;
  return kDone;
}

std::int32_t DoModelSetGroupData(std::uint32_t size, void* block) {
  if (size < 32 || !ContextOf(block)) return kInvalid;
  auto* b = static_cast<HostGroupDataBlock*>(block);
  GroupRec* g = FrameGroup(b->group);
  if (!g) return kInvalid;
  // The earlier pointer is overwritten without being freed, and the size field of the request is
  // not looked at.
  g->pluginData = b->block;
  g->pluginDataWord = b->value;
  return kDone;
}

std::int32_t DoModelGetCanvas(std::uint32_t size, void* block) {
  if (size < 56 || !ContextOf(block)) return kInvalid;
  const RenderScene& s = gRenderScene;
  const CameraProjection& p = s.camera.projection;
  const FrameWindow& w = s.frameWindow;
  auto* b = static_cast<HostCanvasBlock*>(block);
  // The floor of 1 keeps the offsets below from being multiplied by zero when no subsampling is
  // set.
  const double U = std::max(1, s.SubsampleCount);
  b->perspective = p.perspective ? 1 : 0;
  b->top = w.firstRow;
  b->left = w.firstColumn;
  b->bottom = w.endRow;
  b->right = w.endColumn;
  b->width = w.endColumn - w.firstColumn;
  b->height = w.endRow - w.firstRow;
  b->oversampling = static_cast<float>(U);
  b->scale = static_cast<float>(p.focal);
  b->aspect = static_cast<float>(p.aspect);
  // Offsets are handed over in subsamples: an offset of 3 with a SubsampleCount of 4 becomes 12,
  // and a switched-off offset becomes 0.
  b->offset[0] = static_cast<float>((p.offsetOn ? p.offsetX : 0) * U);
  b->offset[1] = static_cast<float>((p.offsetOn ? p.offsetY : 0) * U);
  return kDone;
}

// 'GINF' to 'RMAP': the group's override slot, marked as changed.
template <std::uint32_t Bit, class Record, Record GroupOverrideBlock::*Slot>
std::int32_t DoModelRecord(std::uint32_t size, void* block) {
  if (size < 24 || !ContextOf(block)) return kInvalid;
  auto* b = static_cast<HostRecordBlock*>(block);
  GroupRec* g = FrameGroup(reinterpret_cast<void*>(b->object));
  if (!g || !g->overrides) return kInvalid;
  // The plug-in gets a pointer into the live record and writes through it after this call returns,
  // with no further notice to the host. The presence bit therefore has to be set now, and it is
  // set even for a plug-in that only reads.
  g->overrides->presence |= Bit;
  b->record = &(g->overrides->*Slot);
  return kDone;
}

// ---------------------------------------------------------------- reading groups

std::uint32_t PluginVertexFlags(const GroupRec* g, bool source) {
  const std::uint32_t f = g->flags;
  std::uint32_t out = 0;
  // The source group reports what it wants from the plug-in, while the other groups report what
  // their coords really store. The same four top bits carry both meanings.
  if (source) {
    if (f & kGroupWantsColours) out |= 0x80000000u;
    if (f & kGroupWantsNormals) out |= 0x40000000u;
    if (f & kGroupWantsTexture) out |= 0x20000000u;
    if (f & kGroupObjectBlur) out |= 0x10000000u;
    return out;
  }
  if (f & kGroupStoresColours) out |= 0x80000000u;
  if (f & kGroupStoresNormals) out |= 0x40000000u;
  if (f & kGroupStoresTexture) out |= 0x20000000u;
  if (f & kGroupStoresBlur) out |= 0x10000000u;
  // An extra bit marks texture coordinates that are stored although the group did not ask for
  // them.
  if ((f & kGroupStoresTexture) && !(f & kGroupWantsTexture)) out |= 0x08000000u;
  return out;
}

std::int32_t DoModelGetGroup(std::uint32_t size, void* block) {
  if (size < 424) return kInvalid;
  ModelPluginContext* context = ContextOf(block);
  if (!context || !context->source) return kInvalid;
  auto* b = static_cast<HostGroupBlock*>(block);
  const GroupRec* source = context->source;
  // The upper bound is inclusive because selector 0 is the source itself. With a childCount of 2
  // the valid selectors are 0, 1 and 2.
  if (b->selector < 0 || b->selector > source->childCount) return kInvalid;
  GroupRec* g = context->source;
  // Children are found by position, so they must directly follow the source in the frame's list.
  // Selector 2 takes two steps along next.
  for (std::int32_t k = 0; k < b->selector && g; ++k) g = g->next;
  if (!g) return kInvalid;
  b->group = reinterpret_cast<PlugInObjectId>(g);
  b->flags = PluginVertexFlags(g, b->selector == 0);
  b->vertexCount = static_cast<std::int32_t>(g->coordCount);
  b->faceCount = static_cast<std::int32_t>(g->facetCount);
  CopyRecordMatrix(g->modelToCamera, b->placement);
  CopyNormalRotation(g, b->normalRotation);
  CopyRecordMatrix(g->blurModelToCamera, b->placementAgain);
  return kDone;
}

// The group a 'GETV' or 'GETF' names: the source group reads as the output group.
GroupRec* ReadGroup(const ModelPluginContext* context, const void* handle) {
  GroupRec* g = FrameGroup(handle);
  // Once an output group is open, the source's handle reads the new geometry, so vertex numbers
  // then count within the output. Before that, the same handle reads the source's own coords.
  if (g && g == context->source && context->output) return context->output;
  return g;
}

std::int32_t DoModelGetVertex(std::uint32_t size, void* block) {
  if (size < 120) return kInvalid;
  ModelPluginContext* context = ContextOf(block);
  if (!context) return kInvalid;
  auto* b = static_cast<HostVertexBlock*>(block);
  GroupRec* g = ReadGroup(context, reinterpret_cast<void*>(b->group));
  // Numbers seen by plug-ins start at 1. Testing for values below 1 first also keeps a negative
  // number from turning into a large unsigned one in the cast.
  if (!g || b->number < 1 || static_cast<std::uint32_t>(b->number) > g->coordCount) return kInvalid;
  Coord* c = GetCoordIndex(g, static_cast<std::uint32_t>(b->number - 1));
  if (!c) return kNoMemory;
  // The group's colour is the fallback, replaced only where coords store a colour of their own.
  ARGB colour = GroupColour(g);
  if (g->flags & kGroupStoresColours) std::memcpy(&colour, Slot(c, g->colorOffset), 4);
  std::memcpy(b->colour, &colour, 4);
  float f[3] = {0, 0, 0};
  if (g->flags & kGroupStoresNormals) std::memcpy(f, Slot(c, g->normalOffset), sizeof f);
  for (int k = 0; k < 3; ++k) b->normal[k] = f[k];
  std::copy(c->position, c->position + 3, b->position);
  if (g->flags & kGroupStoresBlur) {
    std::memcpy(f, Slot(c, g->blurOffset), sizeof f);
    for (int k = 0; k < 3; ++k) b->positionAgain[k] = f[k];
  } else {
    // Without a stored blur position the vertex does not move, so both positions are the same.
    std::copy(c->position, c->position + 3, b->positionAgain);
  }
  if ((g->flags & kGroupStoresTexture) && GetNumTextureSpacesUV(g) > 0) {
    std::memcpy(f, Slot(c, g->textureOffset[0]), sizeof f);
    for (int k = 0; k < 3; ++k) b->texture[k] = f[k];
  } else {
    // With no stored coordinates the texture position is the vertex taken from camera space back
    // into the model's own space.
    Transform(c->position, g->cameraToModel, b->texture);
  }
  return kDone;
}

std::int32_t DoModelGetFacet(std::uint32_t size, void* block) {
  if (size < 48) return kInvalid;
  ModelPluginContext* context = ContextOf(block);
  if (!context) return kInvalid;
  auto* b = static_cast<HostFaceBlock*>(block);
  GroupRec* g = ReadGroup(context, reinterpret_cast<void*>(b->group));
  if (!g || b->number < 1 || static_cast<std::uint32_t>(b->number) > g->facetCount) return kInvalid;
  const Facet* f = GetFacetIndex(g, static_cast<std::uint32_t>(b->number - 1));
  if (!f) return kNoMemory;
  std::memcpy(b->colour, &f->color, 4);
  const std::uint32_t n = FacetVertexCount(f);
  b->vertexCount = static_cast<std::int16_t>(n);
  for (std::uint32_t k = 0; k < 4; ++k) {
    if (k < n) {
      // Facets hold coord pointers, so each one is turned back into its index and raised by 1 to
      // match the numbers 'GETV' takes.
      b->index[k] = static_cast<std::int32_t>(GetIndexCoord(g, f->vertex[k]) + 1);
    } else if (n <= 2) {
      // A point's or line's sizes.
      const float size = FacetHalfWidth(f, static_cast<int>(k));
      // The float's bits are copied unconverted into an integer slot. A reader has to look at
      // vertexCount first to know whether a slot holds a number or a size: a line has sizes in its
      // last two slots, a point in its last three.
      std::memcpy(&b->index[k], &size, 4);
    } else {
      b->index[k] = 0;  // a triangle's fourth slot may hold the corner it was cut from
    }
  }
  return kDone;
}

// ---------------------------------------------------------------- building groups

std::int32_t DoModelAddVertex(std::uint32_t size, void* block) {
  if (size < 120) return kInvalid;
  ModelPluginContext* context = ContextOf(block);
  if (!context || !context->output || !context->source) return kInvalid;
  auto* b = static_cast<HostAddVertexBlock*>(block);
  GroupRec* o = context->output;
  GroupRec* source = context->source;
  // The setup runs before the new coord is requested, and the flags and field offsets used below
  // are read only after it.
  SetupGroup(o, false);
  Coord* c = UEAborted() ? nullptr : GetNewCoord(o);
  if (UEAborted() || !c) return kNoMemory;
  // The count after the append is the new vertex's number, starting at 1, in the form 'ADDF' and
  // 'GETV' expect.
  b->index = static_cast<std::int32_t>(o->coordCount);
  if (o->flags & kGroupStoresColours) std::memcpy(Slot(c, o->colorOffset), b->colour, 4);
  if (o->flags & kGroupStoresNormals) {
    const float n[3] = {float(b->normal[0]), float(b->normal[1]), float(b->normal[2])};
    std::memcpy(Slot(c, o->normalOffset), n, sizeof n);
  }
  std::copy(b->position, b->position + 3, c->position);
  if (o->flags & kGroupStoresBlur) {
    const float p[3] = {float(b->positionAgain[0]), float(b->positionAgain[1]), float(b->positionAgain[2])};
    std::memcpy(Slot(c, o->blurOffset), p, sizeof p);
  }
  if (o->flags & kGroupStoresTexture) {
    const std::int32_t spaces = GetNumTextureSpacesUV(o), bumps = GetNumBumpSpacesUV(o);
    std::int32_t first = 0;
    // The plug-in's own coordinates go into the first texture space if the output wants texture,
    // or if the source is neither the output nor the model of the latest 'ADDG'. Otherwise first
    // stays 0 and that space gets the computed position like the rest.
    if ((o->flags & kGroupWantsTexture) || (source != o && source != gRenderScene.lastAddModel)) {
      if (spaces > 0) {
        const float t[3] = {float(b->texture[0]), float(b->texture[1]), float(b->texture[2])};
        std::memcpy(Slot(c, o->textureOffset[0]), t, sizeof t);
      }
      first = 1;
    }
    double computed[3];
    // This uses the position as the plug-in gave it, before any deformation, and the matrix of the
    // source rather than of the output. Deforming first would make the texture slide over the
    // surface.
    Transform(b->position, source->cameraToModel, computed);
    const float t[3] = {float(computed[0]), float(computed[1]), float(computed[2])};
    for (std::int32_t k = first; k < spaces; ++k) std::memcpy(Slot(c, o->textureOffset[k]), t, sizeof t);
    // Each bump space holds nine floats, a 3 by 3 matrix that starts as the identity.
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (std::int32_t k = 0; k < bumps; ++k) std::memcpy(Slot(c, o->bumpOffset[k]), identity, sizeof identity);
  }
  // Deformation and blur come last because they work on a coord whose fields are already filled. A
  // plug-in child skips the blur step and keeps the second position the plug-in supplied.
  if (source->deformation) DeformPluginVertex(source, o, c);
  if ((o->flags & kGroupStoresBlur) && !(o->flags & kGroupPluginChild)) BlurPluginVertex(source, o, c);
  return kDone;
}

// A point's or line's two sizes into the facet's third and fourth slots.
void SetPointSizes(const GroupRec* o, const HostAddFaceBlock* b, Facet* f) {
  float sizes[2] = {o->wireHalfWidth, o->wireHalfWidth};
  std::uint32_t word;
  std::memcpy(&word, &b->index[2], 4);
  // The raw bits of the first size decide for both. Sizes 0 and 3 therefore leave both at
  // wireHalfWidth, while 3 and 0 enter the loop, where only the second is replaced.
  if (word != 0) {
    std::memcpy(sizes, &b->index[2], sizeof sizes);
    const float U = static_cast<float>(std::max(1, gRenderScene.SubsampleCount));
    for (float& s : sizes) {
      // World widths are kept as given, with wireHalfWidth standing in for anything not above
      // zero. Other widths are scaled by the subsample count: with 4 subsamples a size of 2
      // becomes 8, and a size of 0 becomes 0.5 and then 2. Writing the tests as a negated
      // greater-than makes a NaN take the fallback too.
      if (o->flags & kGroupWorldWidths) {
        if (!(s > 0)) s = o->wireHalfWidth;
      } else {
        if (!(s > 0.01f)) s = 0.5f;
        s *= U;
      }
    }
  }
  SetFacetHalfWidth(f, 2, sizes[0]);
  SetFacetHalfWidth(f, 3, sizes[1]);
}

// The comparison is exact, so corners that differ by rounding count as different.
bool SamePosition(const Coord* a, const Coord* b) {
  return a->position[0] == b->position[0] && a->position[1] == b->position[1] && a->position[2] == b->position[2];
}

// A quadrilateral with two equal corners in a row starts after them.
void Reorder(Facet* f) {
  Coord** v = f->vertex;
  int shift = 0;
  if (SamePosition(v[0], v[1])) {
    shift = 1;
  } else if (SamePosition(v[1], v[2])) {
    shift = 2;
  } else if (SamePosition(v[2], v[3])) {
    shift = 3;
  }
  // Rotation keeps the winding and puts the equal pair at the two ends. With A equal to B, the
  // order A B C D becomes B C D A, so the first three corners no longer contain the pair. If the
  // last corner equals the first, the facet already has that form and shift stays 0.
  std::rotate(v, v + shift, v + 4);
}

std::int32_t DoModelAddFacet(std::uint32_t size, void* block) {
  if (size < 32) return kInvalid;
  ModelPluginContext* context = ContextOf(block);
  auto* b = static_cast<HostAddFaceBlock*>(block);
  if (!context || !context->output || !context->source || b->vertexCount < 1 || b->vertexCount > 4) return kInvalid;
  GroupRec* o = context->output;
  GroupRec* source = context->source;
  SetupGroup(o, false);
  if (UEAborted()) return kNoMemory;
  // Zero initialisation leaves unused vertex slots null.
  FacetTemplate t{};
  t.facet.group = o;
  std::int32_t corners = b->vertexCount;
  for (std::int32_t k = 0; k < b->vertexCount && !UEAborted(); ++k) {
    const std::int32_t n = b->index[k];
    // A zero ends the corner list early, so a vertexCount of 4 with the numbers 5, 6, 7, 0 makes a
    // triangle. A zero in first place makes no facet and still answers done.
    if (n == 0) {
      corners = k;
      break;
    }
    // Numbers refer to the output group, so a vertex has to be added before a facet can name it.
    if (n < 0 || static_cast<std::uint32_t>(n) > o->coordCount) {
      UEInternalError(kHostTag, 1, n, context->file);
      return kInvalid;
    }
    t.facet.vertex[k] = GetCoordIndex(o, static_cast<std::uint32_t>(n - 1));
    if (!t.facet.vertex[k]) return kNoMemory;
  }
  if (UEAborted()) return kNoMemory;
  if (corners == 0) return kDone;
  // This tests the corners really found, not vertexCount, so a list cut short by a zero can also
  // become a point or line.
  if (corners <= 2) SetPointSizes(o, b, &t.facet);
  if (corners == 4) Reorder(&t.facet);
  ARGB colour;
  std::memcpy(&colour, b->colour, 4);
  if ((o->flags & kGroupVertexBlur) && !(o->flags & kGroupPluginChild)) PointBlurFacet(o, &t.facet, &corners, &colour);
  // Group colours are applied after the point blur step, so they replace whatever colour it left.
  // The source's setting wins over the output's.
  if (source->flags & kGroupColourAll) {
    colour = GroupColour(source);
  } else if (o->flags & kGroupColourAll) {
    colour = GroupColour(o);
  }
  t.facet.color = colour;
  // PointBlurFacet gets the corner count by pointer, so the count is tested a second time before
  // the facet is added.
  if (corners == 0) return kDone;
  BreakFacet(o, &t.facet, corners, 0);
  return UEAborted() ? kNoMemory : kDone;
}

// The pending group's geometry into the output group, moved by the
// duplicate transforms.
void PluginCopyGroup(ModelPluginContext* context) {
  GroupRec* P = context->pending;
  GroupRec* O = context->output;
  // Cleared before any early return, so the copy is tried once at most.
  context->pending = nullptr;
  if (!P || !O) return;
  // Coords are kept in camera space. A takes a point back into the model space of P and from there
  // through the duplicate transform; D does the same for the blur position with the second pair of
  // matrices.
  Matrix4 A = P->cameraToModel;
  AppendMatrix4(&A, &context->duplicate);
  Matrix4 B;
  InvertMatrix4(&B, &A);
  Matrix4 D = P->blurCameraToModel;
  AppendMatrix4(&D, &context->duplicateBlur);
  O->modelToCamera = P->modelToCamera;
  AppendMatrix4(&O->modelToCamera, &A);
  O->blurModelToCamera = P->blurModelToCamera;
  AppendMatrix4(&O->blurModelToCamera, &D);
  InvertMatrix4(&O->cameraToModel, &O->modelToCamera);
  InvertMatrix4(&O->blurCameraToModel, &O->blurModelToCamera);
  SetupGroup(O, false);
  if (UEAborted()) return;
  // The plug-in may already have added vertices to the duplicate, and the copied ones go behind
  // them. With 10 present, index 3 of P becomes index 13 of O.
  const std::uint32_t base = O->coordCount;
  // The smaller record size keeps the copy inside both coords. Fields are afterwards read at the
  // offsets of O, which relies on both groups placing the fields they share alike.
  const std::uint32_t bytes = std::min(O->coordSize, P->coordSize);
  CoordWalk coords = WalkCoords(P);
  for (std::uint32_t i = 0; i < P->coordCount && !UEAborted(); ++i) {
    const Coord* from = coords.At(i);
    Coord* c = GetNewCoord(O);
    if (!c) return;
    std::memcpy(c, from, bytes);
    // Replaces the position that came over with the raw copy.
    Transform(from->position, A, c->position);
    if (O->flags & kGroupStoresBlur) {
      float* blur = reinterpret_cast<float*>(Slot(c, O->blurOffset));
      const double q[3] = {blur[0], blur[1], blur[2]};
      double moved[3];
      Transform(q, D, moved);
      for (int k = 0; k < 3; ++k) blur[k] = static_cast<float>(moved[k]);
    }
    if (O->flags & kGroupWantsNormals) {
      float* n = reinterpret_cast<float*>(Slot(c, O->normalOffset));
      const double m[3] = {n[0], n[1], n[2]};
      // Normals go through the inverse of A, read by rows so that it acts as a transpose, which
      // keeps them perpendicular under uneven scaling. Stretching x by 2 turns (1, 1, 0) into
      // (0.5, 1, 0). The length is not restored here.
      for (int r = 0; r < 3; ++r) n[r] = static_cast<float>(B.m[r][0] * m[0] + B.m[r][1] * m[1] + B.m[r][2] * m[2]);
    }
    if (context->source->deformation) DeformPluginVertex(context->source, O, c);
    if ((O->flags & kGroupStoresBlur) && !(O->flags & kGroupPluginChild)) BlurPluginVertex(context->source, O, c);
  }
  FacetWalk facets = WalkFacets(P);
  for (std::uint32_t i = 0; i < P->facetCount && !UEAborted(); ++i) {
    FacetTemplate t{};
    // After this copy the vertex pointers still refer to coords of P, and the loop below has to
    // redirect them into O.
    std::memcpy(&t, facets.At(i), std::min<std::uint32_t>(P->facetSize, sizeof t));
    std::int32_t corners = static_cast<std::int32_t>(FacetVertexCount(&t.facet));
    // A triangle with a filled fourth slot is carried on with four corners, so that slot is
    // redirected as well and does not keep pointing into P.
    if (corners == 3 && t.facet.vertex[3]) corners = 4;
    for (std::int32_t k = 0; k < corners; ++k) {
      const std::uint32_t index = GetIndexCoord(P, t.facet.vertex[k]);
      // This works because the loop above appended the coords in order, one for each coord of P.
      t.facet.vertex[k] = GetCoordIndex(O, base + index);
      if (!t.facet.vertex[k]) return;
    }
    t.facet.group = O;
    if ((O->flags & kGroupVertexBlur) && !(O->flags & kGroupPluginChild))
      PointBlurFacet(O, &t.facet, &corners, &t.facet.color);
    // Flags of the old facet are not carried over to the copy.
    t.facet.flags = 0;
    BreakFacet(O, &t.facet, corners, 0);
  }
}

enum class NewGroupKind { kCopy, kAdd, kDuplicate };

template <NewGroupKind Kind>
std::int32_t DoModelNewGroup(std::uint32_t size, void* block) {
  // A duplicate request carries two 4 by 4 matrices, so its block is much larger.
  const std::uint32_t minimum = Kind == NewGroupKind::kDuplicate ? 280 : 32;
  if (size < minimum) return kInvalid;
  ModelPluginContext* context = ContextOf(block);
  if (!context || !context->source) return kInvalid;
  GroupRec* model = nullptr;
  void* handle = HandleAt(block, 8);
  // A null handle stands for the source group in a copy or add request, while a duplicate must
  // name its model. A handle that matches no group is refused for all three kinds.
  if (handle) {
    model = FrameGroup(handle);
    if (!model) return kInvalid;
  } else if (Kind == NewGroupKind::kDuplicate) {
    return kInvalid;
  } else {
    model = context->source;
  }
  if (Kind == NewGroupKind::kAdd) gRenderScene.lastAddModel = model;
  // Status is off from here on, and both ways out below turn it on again. A new early return has
  // to do the same.
  StatusEnable(0);
  // The previous output is finished before the context is pointed at a new group, since finishing
  // works on context->output and context->pending.
  PluginCompleteGroup(context);
  // Finishing drops an output group without facets: a model that was one is gone.
  if (!FrameGroup(model)) {
    StatusEnable(1);
    return kInvalid;
  }
  GroupRec* g = UEAborted() ? nullptr : InitGroup(-1, model, false);
  std::int32_t result = kDone;
  if (!g) {
    result = kNoMemory;
  } else {
    context->output = g;
    context->pending = nullptr;
    if (Kind == NewGroupKind::kDuplicate) {
      auto* b = static_cast<HostDuplicateGroupBlock*>(block);
      // No geometry is copied yet. The model is only remembered, and PluginCopyGroup does the work
      // when this output is completed, so changes made to the model until then show up in the
      // duplicate. The matrices are copied now because they come from the caller's block.
      context->pending = model;
      b->newGroup = g;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          context->duplicate.m[r][c] = b->transform[4 * r + c];
          context->duplicateBlur.m[r][c] = b->blurTransform[4 * r + c];
        }
    } else {
      auto* b = static_cast<HostNewGroupBlock*>(block);
      SetupVertexFlags(g, b->flags);
      // Only an add request gets the new handle back. After a copy request the plug-in can still
      // read the new group through the source's handle, by way of ReadGroup.
      if (Kind == NewGroupKind::kAdd) b->newGroup = g;
    }
  }
  StatusEnable(1);
  return result;
}

// ---------------------------------------------------------------- 'EXUV'

std::int32_t DoModelEXUV(std::uint32_t size, void* block) {
  if (size < 40) return kInvalid;
  ModelPluginContext* context = ContextOf(block);
  if (!context) return kInvalid;
  auto* b = static_cast<HostTextureSetBlock*>(block);
  // A request that names no group means the source, but a handle that is given must be valid, even
  // for storing, which does not use g.
  GroupRec* g = context->source;
  if (b->group) {
    g = FrameGroup(reinterpret_cast<void*>(b->group));
    if (!g) return kInvalid;
  }
  const auto twoSpaces = [](const GroupRec* group) {
    return (group->flags & kGroupStoresTexture) && GetNumTextureSpacesUV(group) == 2;
  };
  switch (b->subCode) {
    case kTextureSetCount:
      if (!g) return kInvalid;
      // The answer counts sets beyond the first, and only exactly two stored texture spaces count
      // as having one.
      b->set = twoSpaces(g) ? 1 : 0;
      return kDone;
    case kTextureSetRead: {
      if (!g || b->set != 1 || b->first < 1 || b->count < 0 || (b->count > 0 && !b->coordinates)) return kInvalid;
      std::int32_t written = 0;
      for (std::int32_t k = 0; k < b->count; ++k) {
        // The sum is unsigned, so a large first and count cannot overflow a signed integer.
        const std::uint32_t n = static_cast<std::uint32_t>(b->first) + static_cast<std::uint32_t>(k);
        // Running past the last vertex shortens the answer and is no error. With 10 coords, a
        // first of 9 and a count of 5, vertices 9 and 10 are written and count comes back as 2.
        if (n > g->coordCount) break;
        Coord* c = GetCoordIndex(g, n - 1);
        if (!c) break;
        float* out = b->coordinates + 3 * k;
        if (twoSpaces(g)) {
          std::memcpy(out, Slot(c, g->textureOffset[1]), 3 * sizeof(float));
        } else {
          // Without a second space, the position is rounded to float and taken back into model
          // space, so a read still yields usable coordinates.
          const double p[3] = {float(c->position[0]), float(c->position[1]), float(c->position[2])};
          double t[3];
          Transform(p, g->cameraToModel, t);
          for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(t[i]);
        }
        ++written;
      }
      b->count = written;
      return kDone;
    }
    case kTextureSetStore: {
      GroupRec* o = context->output;
      // Storing always goes to the open output group and needs a real second space there; unlike
      // reading, it has no fallback.
      if (b->set != 1 || !o || !twoSpaces(o) || b->first < 1 || b->count < 0 || (b->count > 0 && !b->coordinates))
        return kInvalid;
      std::int32_t copied = 0;
      for (std::int32_t k = 0; k < b->count; ++k) {
        const std::uint32_t n = static_cast<std::uint32_t>(b->first) + static_cast<std::uint32_t>(k);
        if (n > o->coordCount) break;
        Coord* c = GetCoordIndex(o, n - 1);
        if (!c) break;
        std::memcpy(Slot(c, o->textureOffset[1]), b->coordinates + 3 * k, 3 * sizeof(float));
        ++copied;
      }
      b->count = copied;
      return kDone;
    }
    default:
      // An unknown sub-code is answered as done and leaves the block untouched.
      return kDone;
  }
}

// Declared ahead because the table holds this handler and the handler searches the table.
std::int32_t DoModelCheck(std::uint32_t size, void* block);

// A code answered here is also one that 'CHEK' reports as present, so adding a row changes both.
const CallbackHandler kModelTable[] = {
    {kHost_CHEK, DoModelCheck},
    {kHost_CREA, DoCreator},
    {kHost_FREE, DoFree},
    {kHost_MMAL, DoMemMalloc},
    {kHost_MFRE, DoMemFree},
    {kHost_PMAL, DoPermMalloc},
    {kHost_PFRE, DoPermFree},
    {kHost_ALOC, DoModelAllocate},
    {kHost_STAT, DoStatus},
    {kHost_ORES, DoResourceStub},
    {kHost_CRES, DoResourceStub},
    {kHost_RSET, DoResourceStub},
    {kHost_GETC, DoModelGetCanvas},
    {kHost_GETG, DoModelGetGroup},
    {kHost_CPYG, DoModelNewGroup<NewGroupKind::kCopy>},
    {kHost_ADDG, DoModelNewGroup<NewGroupKind::kAdd>},
    {kHost_DUPG, DoModelNewGroup<NewGroupKind::kDuplicate>},
    {kHost_DELG, DoModelDeleteGroup},
    {kHost_GETD, DoModelGetGroupData},
    {kHost_SETD, DoModelSetGroupData},
    {kHost_GETV, DoModelGetVertex},
    {kHost_ADDV, DoModelAddVertex},
    {kHost_GETF, DoModelGetFacet},
    {kHost_ADDF, DoModelAddFacet},
    {kHost_GINF, DoModelRecord<kOverrideInfo, GINFRecord, &GroupOverrideBlock::info>},
    {kHost_GATR, DoModelRecord<kOverrideAttributes, GATRRecord, &GroupOverrideBlock::attributes>},
    {kHost_GBLR, DoModelRecord<kOverrideBlur, GBLRRecord, &GroupOverrideBlock::blur>},
    {kHost_TMAP, DoModelRecord<kOverrideTextureMap1, MapDescription, &GroupOverrideBlock::textureMap1>},
    {kHost_TATR, DoModelRecord<kOverrideTextureAttributes1, GATRRecord, &GroupOverrideBlock::textureAttributes1>},
    {kHost_BMAP, DoModelRecord<kOverrideTextureMap2, MapDescription, &GroupOverrideBlock::textureMap2>},
    {kHost_BATR, DoModelRecord<kOverrideTextureAttributes2, GATRRecord, &GroupOverrideBlock::textureAttributes2>},
    {kHost_RMAP, DoModelRecord<kOverrideReflectionMap, MapDescription, &GroupOverrideBlock::reflectionMap>},
    {kHost_EXUV, DoModelEXUV},
};

std::int32_t DoModelCheck(std::uint32_t size, void* block) {
  if (size < 16) return kInvalid;
  return FindCallbackHandler(kModelTable, static_cast<HostCheckBlock*>(block)->code) ? kDone : kInvalid;
}

}  // namespace

void CopyNormalRotation(const GroupRec* g, double out[16]) {
  std::fill(out, out + 16, 0.0);
  // Swapping the indices of cameraToModel gives the inverse transpose of the placement, which is
  // what normals need under uneven scaling. The translation stays zero, and the last element makes
  // it a full 4 by 4 matrix.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[4 * r + c] = g->cameraToModel.m[c][r];
  out[15] = 1;
}

// The single entry point: the code selects the handler, and size tells it how much of block may be
// read.
std::int32_t ModelHost(std::uint32_t code, std::uint32_t size, void* block) {
  return RunCallback(kModelTable, code, size, block);
}

// The order matters: pending geometry has to be in the group before it is finished, and the
// context lets go of the output first because FinishGroup may drop a group that has no facets.
// With no output open the call does nothing, so repeating it does no harm.
void PluginCompleteGroup(ModelPluginContext* context) {
  GroupRec* o = context->output;
  if (!o) return;
  SetupGroup(o, false);
  if (context->pending) PluginCopyGroup(context);
  context->output = nullptr;
  FinishGroup(o);
}
