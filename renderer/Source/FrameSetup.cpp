// The frame set-up once all records and objects are read (the order of the
// groups, the per-sample buffers, maps and shaders, the lights, the ray
// tracer), and the release of what a frame opened.
#include "renderer/Source/FrameSetup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/BumpRoutines.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/CustomControls/CustomShaderData.h"
#include "renderer/Source/Displacement.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GroupFinish.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/HDRI/EnvironmentMaps.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/MapImages.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RayTracer/CausticsMap.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/text/PString.h"

namespace {

using Atlas::MakeFourCC;

// Prepares a frame for rendering once its records are read, and releases it afterwards. SetupFrame
// sorts the groups, counts what their attachment lists need, sizes the per-thread buffers from
// that count, opens maps and shaders, and then sets up lights, displacement and the ray tracer.
// The counting pass also orders each group's list and supplies the total for the progress display,
// so it has to precede the opening pass and visit the same owners. Most set-up steps are skipped
// once the abort flag is set, whereas FinishFrame runs regardless of it.
constexpr ModuleTag kFrameTag = MakeFourCC("RFRM");
constexpr ModuleTag kControlTag = MakeFourCC("CTRL");

// Groups in three runs, each in list order: opaque groups, then those of
// the second flags word's bit 0x4000000, then transparent groups.  The
// hidden bit of the record is the transparency bit here: no group is dropped.
void OrderGroups() {
  // Each run keeps its head in [0] and its tail in [1]. The groups are relinked, not copied, so
  // next has to be saved before the link is cleared.
  RenderScene& s = gRenderScene;
  GroupRec* runs[3][2] = {};
  for (GroupRec* g = s.firstGroup; g;) {
    GroupRec* next = g->next;
    const int run = (g->flags & kGroupTransparent) ? 2 : (g->attributeFlags & 0x4000000) ? 1 : 0;
    g->next = nullptr;
    g->previous = runs[run][1];
    (runs[run][1] ? runs[run][1]->next : runs[run][0]) = g;
    runs[run][1] = g;
    g = next;
  }
  s.firstGroup = s.lastGroup = nullptr;
  for (auto& run : runs) {
    if (!run[0]) continue;
    // The head of a run had no predecessor inside its run; here it gets the tail of the run before
    // it, which keeps the backward links whole.
    run[0]->previous = s.lastGroup;
    (s.lastGroup ? s.lastGroup->next : s.firstGroup) = run[0];
    s.lastGroup = run[1];
  }
  // The flag is only raised here, never cleared, so a request made earlier in the set-up stands
  // even without a transparent group.
  if (runs[2][0]) s.extraBuffers = true;
  // The render loop's names for what the groups and lights asked of the
  // frame: transparent groups, glowing lights and flares behind the scene
  // need the extra buffers, so transparency is rendered in depth layers.
  s.LayeredTransparency = s.extraBuffers;
  s.BackgroundFlareCount = static_cast<std::int32_t>(s.counters.depthFlares);
}

// n rows of a size, zeroed, in one block with their row table.
unsigned char** RowList(std::int64_t rows, std::int64_t rowBytes, std::int32_t code) {
  // An empty size returns null without an error, while a failed allocation also reports one;
  // callers that must tell the two apart have to look at the abort flag.
  if (rows <= 0 || rowBytes <= 0) return nullptr;
  const std::uint64_t table = std::uint64_t(rows) * sizeof(void*);
  const std::uint64_t data = std::uint64_t(rows) * std::uint64_t(rowBytes);
  // The row table lies in front of the data, so one release frees both. With 8-byte pointers, two
  // rows of 12 bytes start at offsets 16 and 28.
  auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(table + data));
  if (!block) {
    UEMemoryError(kFrameTag, code, static_cast<std::int64_t>(data), nullptr);
    return nullptr;
  }
  std::memset(block, 0, table + data);
  auto** list = reinterpret_cast<unsigned char**>(block);
  for (std::int64_t r = 0; r < rows; ++r) list[r] = block + table + r * rowBytes;
  return list;
}

void SetupBlurBuffer() {
  RenderScene& s = gRenderScene;
  if (!s.motionBuffer) return;
  const FrameWindow& w = s.frameWindow;
  // The shift reduces the window to samples: 640 columns with a shift of 1 make 320 samples, and
  // at 12 bytes each, room for three floats, a row of 3840 bytes.
  const std::int64_t rows = std::int64_t(w.endRow - w.firstRow) >> s.subsampleShift;
  const std::int64_t columns = std::int64_t(w.endColumn - w.firstColumn) >> s.subsampleShift;
  s.buffers.motionRows = reinterpret_cast<float**>(RowList(rows, columns * 12, 1));
  // The count follows the table, so a failed or empty allocation leaves zero rows and not a count
  // over a null table.
  s.buffers.motionRowCount = s.buffers.motionRows ? static_cast<std::int32_t>(rows) : 0;
}

// Makes one row per render thread, so threads need not share scratch space. Each row has to hold
// the most demanding group, which is why the counts come from CountShaders.
void SetupUVBuffers(std::int32_t layers, std::int32_t slots) {
  RenderScene& s = gRenderScene;
  FrameBuffers& b = s.buffers;
  b.threadCount = std::max(1, RendererPreferences().threadCount);
  b.maxLayers = layers;
  b.maxSlots = slots;
  const std::int64_t width = std::int64_t(s.frameWindow.endColumn - s.frameWindow.firstColumn) + s.SubsampleCount;
  // A sample takes 44 bytes plus 12 per layer: with two layers and a width of 644 a row is 644 *
  // 68 = 43792 bytes.
  b.sampleRows = RowList(b.threadCount, width * (44 + 12 * std::int64_t(layers)), 2);
  if (!b.sampleRows) return;
  b.slotRows = RowList(b.threadCount, 20 * std::int64_t(slots), 3);
}

// Normalised rows of a 3 x 3 block.
void NormalisedRows(const double m[3][3], float out[9]) {
  for (int r = 0; r < 3; ++r) {
    const double length = std::sqrt(m[r][0] * m[r][0] + m[r][1] * m[r][1] + m[r][2] * m[r][2]);
    // A row of length zero is copied as it is, which avoids dividing by zero.
    for (int c = 0; c < 3; ++c) out[3 * r + c] = static_cast<float>(length > 0 ? m[r][c] / length : m[r][c]);
  }
}

// A texture map's axes for this frame: those of the inverse of its placement,
// and of that inverse followed by the group's matrix; the group's rotation.
void FrameMapAxes(const GroupRec* g, TextureMapRec* map) {
  Matrix4 placement, inverse;
  for (int i = 0; i < 16; ++i) placement[i / 4][i % 4] = map->transform[i];
  // A placement that cannot be inverted falls back to the identity, so the axes below are still
  // defined.
  if (!InvertMatrix4(&inverse, &placement)) inverse = kIdentityMatrix4;
  Matrix4 toEye = inverse;
  AppendMatrix4(&toEye, &g->modelToCamera);
  double a[3][3], e[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      a[r][c] = inverse[r][c];
      e[r][c] = toEye[r][c];
      // The group's own 3 x 3 part is stored unnormalised, so any scale in it survives, unlike in
      // the two sets of axes.
      map->modelToEye[3 * r + c] = static_cast<float>(g->modelToCamera[r][c]);
    }
  NormalisedRows(a, map->modelAxes);
  NormalisedRows(e, map->eyeAxes);
}

// The cache is given the map's own buffer handle. SetupShadersList later tests buffer.entry in it,
// so this has to run before the maps are opened.
bool MapToLoad(TextureMapRec* map) { return AddCacheTexture(map, &map->buffer); }

// The maps to load of a list that needs no ordering (skies, lights).
std::int32_t CountListMaps(GroupRec* owner) {
  std::int32_t n = 0;
  if (!owner) return 0;
  for (GroupAttachment* a = owner->attachments; a && !UEAborted(); a = a->next) {
    if (a->kind != kAttachTextureMap && a->kind != kAttachReflectionMap) continue;
    auto* map = reinterpret_cast<TextureMapRec*>(a);
    if (!(map->flags & kMapDisabled) && MapToLoad(map)) ++n;
  }
  return n;
}

// Walks a group's list, counting, and orders it: the remaining entries,
// then reflection maps, then shaders of the third run.
void CountGroupList(GroupRec* g, std::int32_t* layers, std::int32_t* slots, std::int32_t* steps) {
  // steps adds up over the groups, but layers and slots keep the largest single group, because the
  // thread rows are reused from group to group.
  RenderScene& s = gRenderScene;
  if (g->attributeFlags & 0x5F000000) s.rayTracerNeeded = true;
  GroupAttachment* runs[3][2] = {};
  // Slots start from a base of 10. One plain map and one with flag 0x8000000 make 10 + 3 + 12 = 25
  // slots and two layers.
  std::int32_t layerCount = 0, extra = 0, slotCount = 10;
  for (GroupAttachment* a = g->attachments; a && !UEAborted();) {
    GroupAttachment* next = a->next;
    int run = 0;
    auto* map = reinterpret_cast<TextureMapRec*>(a);
    switch (a->kind) {
      case kAttachTextureMap:
        // The break leaves only the switch: a disabled map adds nothing to the counts but is still
        // linked back into the list below.
        if (map->flags & kMapDisabled) break;
        FrameMapAxes(g, map);
        if (MapToLoad(map)) ++*steps;
        ++s.counters.textureMaps;
        slotCount += (map->flags & 0x8000000) ? 12 : 3;
        ++layerCount;
        break;
      case kAttachReflectionMap:
        // The run is chosen before the disabled test, so a disabled reflection map moves behind
        // the texture maps like an enabled one.
        run = 1;
        if (map->flags & kMapDisabled) break;
        if (MapToLoad(map)) ++*steps;
        ++s.counters.reflectionMaps;
        ++layerCount;
        if (map->flags & 0x40000000) ++extra;
        break;
      case kAttachFile2:
      case kAttachFile3:
        ++(a->kind == kAttachFile2 ? s.counters.fileEntries2 : s.counters.fileEntries3);
        ++*steps;
        break;
      case kAttachShader: {
        ShaderGroupWords words{};
        GetShaderGroupWords(reinterpret_cast<ShaderInstance*>(a), 0, &words);
        ++*steps;
        // This bit outranks the reflection kind: a shader with both goes to the last run.
        if (words.flags & 0x1) {
          run = 2;
        } else if ((words.channel & kShaderMapKindMask) == kShaderReflectionMapKind) {
          run = 1;
        }
        extra += ((words.flags & 0x40000000) ? 1 : 0) + ((words.flags & 0x20000000) ? 1 : 0);
        slotCount += (words.flags & 0x10000) ? 12 : 3;
        ++layerCount;
        break;
      }
      default:
        break;
    }
    // Each visited entry must pass through here, because the list is rebuilt from the runs alone.
    a->next = nullptr;
    (runs[run][1] ? runs[run][1]->next : runs[run][0]) = a;
    runs[run][1] = a;
    a = next;
  }
  g->attachments = g->lastAttachment = nullptr;
  for (auto& run : runs) {
    if (!run[0]) continue;
    (g->lastAttachment ? g->lastAttachment->next : g->attachments) = run[0];
    g->lastAttachment = run[1];
  }
  *layers = std::max(*layers, layerCount + extra);
  *slots = std::max(*slots, slotCount);
}

// The link to the next light is read after f returns, so f may change a light but must not free or
// unlink it. SetupLights, which does unlink, walks the list by itself.
template <class F>
void ForEachLight(F f) {
  const RenderScene& s = gRenderScene;
  for (LightRec* l = s.lights; l; l = l->next) f(l);
  for (LightRec* l = s.separateLights; l; l = l->next) f(l);
}

bool ShadowProgress(double fraction, void* record) {
  return MapStatusProc(fraction, static_cast<MapProgressRecord*>(record));
}

// Fits MapStatusProc to a callback without a result: the abort answer is dropped here, and the
// caller finds it in the abort flag.
void MapProgress(double fraction, void* record, std::int32_t) { ShadowProgress(fraction, record); }

// Opens everything CountShaders counted, with one progress record running through all the lists.
// Cache memory is allocated first, after counting has announced the maps and before any of them is
// loaded.
void SetupShaders(std::int32_t steps) {
  const RenderScene& s = gRenderScene;
  MapProgressRecord progress;
  progress.count = steps;
  AllocateCacheMemory();
  SetupShadersList(GetGroupCompositeBack(), &progress);
  SetupShadersList(GetGroupCompositeFore(), &progress);
  if (gRenderScene.gActiveGI)
    for (GroupRec* sky : theBufferGI.mSkyGroup) SetupShadersList(sky, &progress);
  ForEachLight([&](LightRec* l) { SetupShadersList(l->maps, &progress); });
  for (GroupRec* g = s.firstGroup; g && !UEAborted(); g = g->next) SetupShadersList(g, &progress);
  // Shadow maps come last, and only one that LoadShadowMaps answers true for moves the index on.
  ForEachLight([&](LightRec* l) {
    if (!l->shadow || UEAborted()) return;
    if (LoadShadowMaps(l->shadow, ShadowProgress, &progress)) ++progress.index;
  });
  // MapStatusProc opens the display on the first host tick, so a quick load may never have started
  // one to complete.
  if (progress.started) StatusComplete();
  ConvertMapFinish();
}

void SetupLights() {
  RenderScene& s = gRenderScene;
  // The walk holds the address of the link, not the light, so the head and a middle light are
  // removed in the same way; after a removal the link already points to the next light.
  for (LightRec** link = &s.lights; *link && !UEAborted();) {
    LightRec* l = *link;
    const bool photons = thePhotonManager.AlwaysBaked(l) != 0;
    SetupLightDropoffData(l);
    // A failed area light ends the whole set-up of lights, leaving those after it as they were.
    if (l->area && !SetupAreaLight(l)) return;
    // An area light of the GI lights the scene through the GI points.
    const bool gi = !photons && l->area && s.gActiveGI && (l->secondFlags & kAreaGILight);
    if (photons || gi) {
      // The shadowed lights begin at this pointer, so it has to move on when its light leaves the
      // list.
      if (s.firstShadowedLight == l) s.firstShadowedLight = l->next;
      *link = l->next;
      // The light is already out of the scene list here. One baked into photons is removed too but
      // is not handed to the GI, since gi requires that photons is false.
      if (gi) AddLight2GI(l);
    } else {
      link = &l->next;
    }
  }
}

void PrepareGroups() {
  for (GroupRec* g = gRenderScene.firstGroup; g && !UEAborted();) {
    GroupRec* next = g->next;
    if (g->mapFlags & kMapsNeedBump) PrepareBumpDisplacement(g);
    // Displacement follows the bump preparation, and ProjectGroup runs after it so that it works
    // on the moved vertices. The abort flag is read between the steps because each can fail.
    if (!UEAborted() && (g->mapFlags & kMapsDisplace)) {
      DisplaceVertices(g);
      if (!UEAborted()) ProjectGroup(g);
    }
    g = next;
  }
}

// Closes one owner's list: file-backed entries, plug-in shaders, maps.
void CloseShadersList(GroupRec* owner) {
  if (!owner) return;
  for (GroupAttachment* a = owner->attachments; a; a = a->next) {
    switch (a->kind) {
      case kAttachTextureMap:
      case kAttachReflectionMap: FinishMap(reinterpret_cast<TextureMapRec*>(a)); break;
      case kAttachFile2:
      case kAttachFile3:
        ReleaseAttachmentFile(a);
        break;
      case kAttachShader:
        ShaderClose(reinterpret_cast<ShaderInstance*>(a));
        break;
      default:
        break;
    }
  }
}

// Deletion needs the file record, so it comes before the release. The pointer is taken by
// reference and cleared, which makes a second call do nothing.
void DeleteTempFile(UFFileRec*& file) {
  if (!file) return;
  UFDelete(file);
  UFReleaseFile(file);
  file = nullptr;
}

}  // namespace

// Returns true when loading should stop. The status is touched only when the host has set its
// tick, but the checkpoint runs on every call.
bool MapStatusProc(double fraction, MapProgressRecord* p) {
  if (HostRecordGet32(kHRStatusTick) != 0 && p->count > 0) {
    // The index counts from 1, and 65536 stands for the whole job: half way through map 2 of 4
    // gives 1.5 * 65536 / 4 = 24576. The test for a positive count above keeps this from dividing
    // by zero.
    const auto value =
        static_cast<std::uint32_t>(std::llround((p->index - 1 + fraction) * 65536.0 / p->count));
    if (!p->started) {
      StatusSetup(PS("Reading Maps"), PS("Map"), p->first, p->count, p->index, 65536, value);
      p->started = true;
    } else {
      StatusUpdate(value, p->index);
    }
    HostRecordSet32(kHRStatusTick, 0);
  }
  HostProgressCheckpoint();
  return UEAborted();
}

// Overwrites whatever the caller passed in. Composites, skies and lights add steps only; layers
// and slots come from the scene's groups.
void CountShaders(std::int32_t* maxLayers, std::int32_t* maxSlots, std::int32_t* steps) {
  const RenderScene& s = gRenderScene;
  *maxLayers = 0;
  *maxSlots = 10;
  *steps = 0;
  *steps += CountListMaps(GetGroupCompositeBack());
  *steps += CountListMaps(GetGroupCompositeFore());
  // SetupShaders opens the skies under this same condition; the two must change together, or the
  // progress total no longer fits the work.
  if (gRenderScene.gActiveGI)
    for (GroupRec* sky : theBufferGI.mSkyGroup) *steps += CountListMaps(sky);
  ForEachLight([&](LightRec* l) { *steps += CountListMaps(l->maps); });
  for (GroupRec* g = s.firstGroup; g && !UEAborted(); g = g->next) CountGroupList(g, maxLayers, maxSlots, steps);
  ForEachLight([&](LightRec* l) {
    if (!l->shadow || UEAborted()) return;
    if (ShadowMapToLoad(l->shadow)) ++*steps;
  });
}

void SetupShadersList(GroupRec* owner, MapProgressRecord* progress) {
  if (!owner) return;
  for (GroupAttachment* a = owner->attachments; a && !UEAborted(); a = a->next) {
    switch (a->kind) {
      case kAttachTextureMap:
      case kAttachReflectionMap: {
        auto* map = reinterpret_cast<TextureMapRec*>(a);
        // A map without a cache entry is passed over, and the index moves only when AllocateMap
        // answers true.
        if (!(map->flags & kMapDisabled) && map->buffer.entry && AllocateMap(map, MapProgress, progress))
          ++progress->index;
        break;
      }
      case kAttachFile2:
      case kAttachFile3:
      case kAttachShader:
        if (a->kind == kAttachShader) ShaderOpen(owner, reinterpret_cast<ShaderInstance*>(a));
        // The step is reported as complete before the index moves on: for step 2 of 4 that is
        // 32768. The other order would show it one step too far.
        MapStatusProc(1.0, progress);
        ++progress->index;
        break;
      default:
        break;
    }
  }
}

// The order carries data: OrderGroups settles LayeredTransparency, the count sizes the buffers,
// and the ray buffer's light list is built only after SetupLights has taken out the lights that
// leave the scene.
void SetupFrame() {
  if (UEAborted()) return;
  RenderScene& s = gRenderScene;
  SetupLayers();
  OrderGroups();
  SetupBlurBuffer();
  std::int32_t layers = 0, slots = 10, steps = 0;
  if (!UEAborted()) CountShaders(&layers, &slots, &steps);
  if (!UEAborted()) SetupUVBuffers(layers, slots);
  if (!UEAborted()) SetupShaders(steps);
  if (!UEAborted()) SetupLights();
  if (!UEAborted()) {
    BuildRayBufferLightList();
    SetMinimalAmbient();
  }
  if (!UEAborted()) PrepareGroups();
  if (UEAborted()) return;
  InitExcludedGroups();
  s.SeparateTransparency = s.LayeredTransparency && s.perPixelBackground;
  // CheckPhotonLights is tested for existence before it is called. rayTracerNeeded has to be
  // settled here, ahead of InitRays.
  if (s.shadingLevel > 3 && !s.rayTracerNeeded && CheckPhotonLights && CheckPhotonLights()) s.rayTracerNeeded = true;
  const CameraPreferences& prefs = RendererPreferences();
  // The ray tracer ignores the BSP preference.  Each level of recursion is a
  // level of a render thread's stack: a limit past the settings' range (a
  // control file's word) is cut to it.
  if (!UEAborted()) InitRays(static_cast<std::uint32_t>(std::clamp(prefs.rtRecursion, 1, kMaxRayRecursion)));
}

void FinishFrame() {
  RenderScene& s = gRenderScene;
  DeleteTempFile(s.backgroundFlareFile);
  DeleteTempFile(s.foregroundFlareFile);
  // The lists are closed while their groups still exist; a light's map group is deleted further
  // down, and closing after that would read freed memory.
  ForEachLight([](LightRec* l) { CloseShadersList(l->maps); });
  for (GroupRec* g = s.firstGroup; g; g = g->next) CloseShadersList(g);
  // The skies are closed without asking gActiveGI, unlike in the set-up; an empty set simply does
  // nothing.
  for (GroupRec* sky : theBufferGI.mSkyGroup) CloseShadersList(sky);
  CloseShadersList(GetGroupCompositeBack());
  CloseShadersList(GetGroupCompositeFore());
  ReleaseSkyComposites();
  // A light's map group is in no list: it goes with its light.
  ForEachLight([](LightRec* l) {
    if (l->maps) DeleteGroup(l->maps);
    l->maps = nullptr;
  });
  ReleaseShaderCustomData();
  // The shadow record stays with its light; only its file is released, and the cleared pointer
  // keeps it from being released again.
  ForEachLight([](LightRec* l) {
    if (!l->shadow) return;
    UFReleaseFile(l->shadow->file);
    l->shadow->file = nullptr;
  });
  FinishLayers();
  // Comes after every ShaderClose above, so no single shader is closed once the shaders as a whole
  // are finished.
  ShaderFinish();
  FinishPhotonManager();
  FinishCaustics();
  FinishRays();
  FinishLightCustomizeData();
}
