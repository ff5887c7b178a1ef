// The layer shaders' callbacks and the band entry around each shading pass.
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/Layers/LayerPages.h"
#include "renderer/Source/Layers/LayerSets.h"
#include "renderer/Source/Layers/LayerShaderBlocks.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/text/PString.h"

namespace {

constexpr std::uint32_t kLayr = Atlas::MakeFourCC("LAYR");
constexpr std::uint32_t kSlabLayers = 0x400000;

// Gives null when no list is current (-1) or the index lies past the end. The sign is tested first
// because the comparison with the count is unsigned.
CLayerShaderList* CurrentList() {
  const std::int32_t i = gLayerOutput.currentList;
  return i >= 0 && std::uint32_t(i) < gLayerOutput.lists.Count() ? &gLayerOutput.lists[i] : nullptr;
}

}  // namespace

std::int32_t TWLayerCreate(TWLayerInfo* info) {
  CLayerShaderList* list = CurrentList();
  if (!gLayerOutput.inLayerSetup || !info || !list || !theLM.states.Count() || LayerInfoCheck(*info) != 0) return -1;
  LayerPixelState& master = theLM.states[0];
  // The set is made at the first layer request, so a list whose shaders make no layer keeps -1 and
  // TWLayerEnum answers -1 for it. Since layers are appended to the last set, the set-up entries
  // of one list must be finished before another list's set is made.
  if (list->setIndex < 0) {
    list->setIndex = AddSet(master, list->name.Count() ? list->name.Data() : nullptr);
    if (list->setIndex < 0) return -1;
  }
  ShaderInstance* shader = gLayerOutput.currentShader;
  // Bit masks return from here with the list's groups and name, so the kLayerTransparent step
  // below does not apply to them.
  if (info->type == kLayerBitMask)
    return AddBitMask(master, info, shader, list->groups.Data(), nullptr, list->groups.Count(),
                      list->name.Count() ? list->name.Data() : nullptr);
  const std::int32_t result = AddLayer(master, info, shader);
  if (result == 0 && (info->flags & kLayerTransparent) && !AddTrans(master, info->id)) return -1;
  return result;
}

std::int32_t TWLayerEnum(TWLayerInfo* info) {
  CLayerShaderList* list = CurrentList();
  if (!info || !list || list->setIndex < 0 || !theLM.states.Count()) return -1;
  return EnumLayer(theLM.states[0], list->setIndex, info);
}

// Each rectangle becomes six numbers with width stored before height: top 10, left 20, bottom 30,
// right 60 gives width 40 and height 20. The frame bounds and camera come from gRenderScene; the
// caller supplies just the band.
void FillLayerGeometry(LayerFrameGeometry* g, const std::int32_t bs[4], const std::int32_t bp[4]) {
  const RenderScene& s = gRenderScene;
  auto bounds = [](std::int32_t* out, std::int32_t top, std::int32_t left, std::int32_t bottom, std::int32_t right) {
    out[0] = top, out[1] = left, out[2] = bottom, out[3] = right, out[4] = right - left, out[5] = bottom - top;
  };
  const FrameWindow& w = s.frameWindow;
  bounds(g->frameSamples, w.firstRow, w.firstColumn, w.endRow, w.endColumn);
  bounds(g->bandSamples, bs[0], bs[1], bs[2], bs[3]);
  bounds(g->framePixels, 0, 0, s.options.height, s.options.width);
  bounds(g->bandPixels, bp[0], bp[1], bp[2], bp[3]);
  g->sampleGrid = float(Supersampling() ? SubpixelsPerPixel() : 1);
  const CameraProjection& p = s.camera.projection;
  g->cameraScale = float(p.focal);
  g->cameraAspect = float(p.aspect);
  g->cameraOffsetX = float(p.offsetX);
  g->cameraOffsetY = float(p.offsetY);
  g->zInverse = p.perspective ? 1 : 0;
}

// Runs on both sides of a shading pass. The call with `before` set starts the pass's page
// bookkeeping, and pass 0 alone sets the band's window, which the band's later passes rely on.
// Slab shaders are then called on either side, list by list.
void AddSlab2Layers(ShadeContext* ctx, std::int32_t pass, bool before, bool last) {
  if (!gRenderScene.LayersOutput || !ctx || !theLM.states.Count()) return;
  const LRect& r = ctx->SubpixelRect;
  if (before) {
    theLM.writeBackPos = 0;
    theLM.passNumber = pass + 1;
    const std::int32_t window[4] = {r.top, r.left, r.bottom, r.right};
    // A failure that has not yet raised the abort flag is reported as a memory shortage. That
    // raises the flag, so the check below returns before a shader runs.
    if (pass == 0 && !SetSlabR(theLM, window) && !UEAborted()) SetMemError(0);
  }
  LayerOutputState& o = gLayerOutput;
  if (UEAborted() || !o.hasSlabShaders) return;
  SlabLayerBlock block{};
  const std::int32_t samples[4] = {r.top, r.left, r.bottom, r.right};
  const LRect& p = ctx->PixelRect;
  const std::int32_t pixels[4] = {p.top, p.left, p.bottom, p.right};
  FillLayerGeometry(&block.geometry, samples, pixels);
  block.before = before ? 1 : 0;
  // Pass 2, when it is the last, goes out as 0x80000002, a negative number to the shader until it
  // masks bit 31.
  block.pass = std::int32_t(std::uint32_t(pass) | (last ? 0x80000000u : 0));
  block.psdPath = o.psdPath.c_str();
  block.read = TWLayersRead;
  block.write = TWLayersWrite;
  char name[272];
  // The one buffer is refilled for each list, so a shader can rely on this text only until its
  // entry returns.
  block.setName = name;
  for (std::uint32_t i = 0; i < o.lists.Count(); ++i) {
    OutputNameOfSet(o.lists, i, name);
    o.currentList = std::int32_t(i);
    for (ShaderInstance* s = o.lists[i].shaders; s; s = reinterpret_cast<ShaderInstance*>(s->head.next)) {
      if (!s->threadRecords || !s->connection || !s->connection->slabLayers) continue;
      // The flag and the instance data are both taken from thread record 0, whichever thread
      // renders the band.
      if (!(s->threadRecords[0].resultFlags & kSlabLayers)) continue;
      o.currentShader = s;
      block.instanceData = s->threadRecords[0].instanceData;
      const char* path = s->file ? UFGetFilePath(s->file) : nullptr;
      block.shaderPath = path ? path : "";
      const auto entry = reinterpret_cast<TWShaderSlabLayersProc>(reinterpret_cast<void*>(s->connection->slabLayers));
      // A nonzero result ends the walk: the remaining shaders and lists are not called for this
      // side of the pass.
      if (entry(&block) != 0) {
        o.currentShader = nullptr;
        UEMemoryError(kLayr, 22, 0, nullptr);
        return;
      }
    }
  }
  o.currentShader = nullptr;
  o.currentList = -1;
}

namespace {

// Common path of both callbacks; mode 0 reads and 1 writes. It returns -1 when the request is
// refused or the transfer fails, and -2 when the transfer went through but an abort is pending
// after the host checkpoint. With a count of 0, the IDs and the buffer may be null.
std::int32_t AccessLayers(std::int32_t mode, const std::int32_t* rect, std::int32_t count, const std::int32_t* ids,
                          void* buffer) {
  if (!gRenderScene.LayersOutput || UEAborted() || !rect || (count > 0 && (!ids || !buffer))) return -1;
  if (ReadWritePixs(theLM, mode, rect, count, ids, buffer) < 0) return -1;
  HostProgressCheckpoint();
  return UEAborted() ? -2 : 0;
}

}  // namespace

std::int32_t TWLayersRead(const std::int32_t* rect, std::int32_t count, const std::int32_t* ids, void* buffer) {
  return AccessLayers(0, rect, count, ids, buffer);
}

std::int32_t TWLayersWrite(const std::int32_t* rect, std::int32_t count, const std::int32_t* ids, void* buffer) {
  return AccessLayers(1, rect, count, ids, buffer);
}

std::int32_t TWLayersWriteSlabLine(std::int32_t row, const void* colour, const void* trans) {
  LayerOutputState& o = gLayerOutput;
  ShadeContext* band = o.band;
  if (!band || row < band->SubpixelRect.top || row >= band->SubpixelRect.bottom) return -1;
  // The status line is set up by the first delivered row, so a shader that delivers none never
  // shows it.
  if (o.statusPending) {
    o.statusPending = false;
    const std::int32_t height = band->SubpixelRect.height;
    StatusSetup(o.statusText, PS("Line"), 0, height, 0, std::uint32_t(height), 0);
    o.linesDelivered = 0;
  }
  // Rows arrive in frame samples and are stored relative to the band: with a band top of 64, row
  // 66 goes to index 2. A null colour or transmission pointer leaves that row as it is; one that
  // is given must cover ColorRowBytes bytes.
  const std::uint32_t k = std::uint32_t(row - band->SubpixelRect.top);
  if (colour && band->ColorRows) std::memcpy(band->ColorRows[k], colour, band->ColorRowBytes);
  // When both tables are the same rows, this copy would overwrite the colour just stored.
  if (trans && band->TransmissionRows && band->TransmissionRows != band->ColorRows)
    std::memcpy(band->TransmissionRows[k], trans, band->ColorRowBytes);
  ++o.linesDelivered;
  StatusUpdate(std::uint32_t(o.linesDelivered), 0);
  HostProgressCheckpoint();
  return UEAborted() ? -1 : 0;
}
