// Shader instances and connections over a frame, and the rule by which
// calls into a library are serialised.
#include "renderer/Source/ShaderLifecycle.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/CustomControls/CustomShaderData.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderHostCallbacks.h"
#include "renderer/Source/TWShaderModel.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/Matrix.h"

namespace {

constexpr ModuleTag kShaderTag = Atlas::MakeFourCC("SCAL");

ShaderConnection* gConnections = nullptr;
std::vector<ShaderVarsRec*> gContextSlots;
std::vector<ShaderInstance*> gInstanceSlots;
LightRec gNullLight;
thread_local std::int64_t tCallThread = -1;

// The calling thread's own identity: OpenMP numbers repeat across teams and
// are 0 inside a nested region, so they cannot tell lock owners apart.
std::int32_t ThreadIdentity() {
  static std::atomic<std::int32_t> next{0};
  thread_local const std::int32_t id = next.fetch_add(1, std::memory_order_relaxed);
  return id;
}

std::uint32_t JobThreads() { return static_cast<std::uint32_t>(std::max(1, RendererPreferences().threadCount)); }

std::uint32_t Slot(std::uint32_t thread) { return thread < gContextSlots.size() ? thread : UINT32_MAX; }

void ResetNullLight() {
  gNullLight = LightRec{};
  IdentityMatrix4(&gNullLight.matrix[0]);
  IdentityMatrix4(&gNullLight.matrix[1]);
  std::fill(std::begin(gNullLight.direction), std::end(gNullLight.direction), 0.0);
  std::fill(std::begin(gNullLight.directionAtOther), std::end(gNullLight.directionAtOther), 0.0);
  gNullLight.colourBytes = ARGB{0, 0, 0, 0};
  gNullLight.intensity = 0;
  gNullLight.kind = 0;
  gNullLight.index = -1;
  gNullLight.flags = 0x60000000;
}

// The frame switches of the information step, in the order they apply.
struct SwitchRule {
  bool on;
  std::uint32_t flags;   // result flags cleared when off
  std::uint32_t needs;   // needs cleared when off
  std::uint32_t kinds[4];
};

bool MapSwitch(int bit) { return ((gRenderScene.modeEnables >> bit) & 1u) != 0; }

void NormaliseRows(float m[9]) {
  for (int r = 0; r < 3; ++r) {
    const float l = std::sqrt(m[3 * r] * m[3 * r] + m[3 * r + 1] * m[3 * r + 1] + m[3 * r + 2] * m[3 * r + 2]);
    if (l > 0)
      for (int k = 0; k < 3; ++k) m[3 * r + k] /= l;
  }
}

void UpperLeft(const Matrix4& m, float out[9]) {
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) out[3 * r + k] = static_cast<float>(m[r][k]);
}

// The library's name for this build: "_64" before the extension of the file
// name, unless the name carries it already.
std::string LibraryName64(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= start) dot = path.size();
  const std::string stem = path.substr(0, dot);
  if (stem.size() >= start + 3 && stem.compare(stem.size() - 3, 3, "_64") == 0) return path;
  return stem + "_64" + path.substr(dot);
}

void FreeInstance(ShaderInstance* s) {
  if (!s) return;
  ReleaseMemoryBlock(s->threadRecords);
  UFReleaseFile(s->file);
  ReleaseMemoryBlock(s);
}

void DestroyConnection(ShaderConnection* c) {
  UFReleaseFile(c->file);
  c->~ShaderConnection();
  ReleaseMemoryBlock(c);
}

// The frame's connection to the instance's library: found by file, or
// opened and pushed on the list.  Null after a report.
ShaderConnection* ConnectionFor(ShaderInstance* s) {
  for (ShaderConnection* c = gConnections; c; c = c->next)
    if (UFCompare(c->file, s->file)) return c;
  void* block = AllocateMemoryBlock(sizeof(ShaderConnection));
  if (!block) {
    UEMemoryError(kShaderTag, 1, sizeof(ShaderConnection), nullptr);
    return nullptr;
  }
  auto* c = new (block) ShaderConnection;
  c->file = UFCopyFile(s->file);
  const std::int32_t result = TWShaderOpenConnection(UFGetFilePath(s->file), c);
  if (result != 0) {
    UESystemError(kShaderTag, 2, result, s->file);
    TWShaderCloseConnection(c);
    DestroyConnection(c);
    return nullptr;
  }
  c->next = gConnections;
  gConnections = c;
  return c;
}

// The masks of a map-generation job and of a depth-output frame; whether the
// instance survives them.
bool ApplyJobMasks(GroupRec* g, ShaderCallRecord& r) {
  const RenderScene& s = gRenderScene;
  if (gJob.glowSourceFrame) {
    r.needs &= g->layer == s.templateLayer ? 0x580000u : 0x400000u;
    if (r.needs == 0 && !(r.resultFlags & kShaderDisplaces)) return false;
  }
  if (s.DepthOutput) {
    const bool depth = (r.needs & 0x400000u) != 0;
    r.needs &= 0x400000u;
    if (!depth && !(r.resultFlags & (kShaderScalarResult | kShaderDisplaces))) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- slots and the lock rule

ShaderConnection* ShaderConnections() { return gConnections; }

ShaderVarsRec* CurrentShadingContext(std::uint32_t thread) {
  return Slot(thread) != UINT32_MAX ? gContextSlots[thread] : nullptr;
}
ShaderInstance* CurrentShaderInstance(std::uint32_t thread) {
  return Slot(thread) != UINT32_MAX ? gInstanceSlots[thread] : nullptr;
}

std::uint32_t CallingShaderThread() {
  return tCallThread >= 0 ? static_cast<std::uint32_t>(tCallThread) : static_cast<std::uint32_t>(omp_get_thread_num());
}

LightRec* NullShaderLight() { return &gNullLight; }

ShaderCallScope::ShaderCallScope(ShaderInstance* instance, ShaderVarsRec* context, std::uint32_t thread, bool always)
    : instance_(instance), thread_(thread), savedThread_(tCallThread) {
  if (Slot(thread) != UINT32_MAX) {
    savedContext_ = gContextSlots[thread];
    savedInstance_ = gInstanceSlots[thread];
    gContextSlots[thread] = context;
    gInstanceSlots[thread] = instance;
  }
  tCallThread = thread;
  ShaderConnection* c = instance ? instance->connection : nullptr;
  if (c && (always || c->parallelSafe == 0) && omp_in_parallel()) {
    const std::int32_t me = ThreadIdentity();
    if (c->owner.load(std::memory_order_acquire) != me) {
      LockSpin(&c->lock);
      c->owner.store(me, std::memory_order_relaxed);
      locked_ = true;
    }
  }
}

ShaderCallScope::~ShaderCallScope() {
  if (locked_) {
    ShaderConnection* c = instance_->connection;
    c->owner.store(-1, std::memory_order_relaxed);
    UnlockSpin(&c->lock);
  }
  if (Slot(thread_) != UINT32_MAX) {
    gContextSlots[thread_] = savedContext_;
    gInstanceSlots[thread_] = savedInstance_;
  }
  tCallThread = savedThread_;
}

// ---------------------------------------------------------------- the frame cycle

void ShaderInitialize() {
  if (gConnections) ShaderFinish();  // a frame that ended without finishing
  ResetNullLight();
  gContextSlots.assign(JobThreads(), nullptr);
  gInstanceSlots.assign(JobThreads(), nullptr);
}

void SetShaderModeFlags(std::uint32_t kindWord, std::uint32_t* needs) {
  if (kindWord & 0x80) *needs |= 0x400000;
  static constexpr std::uint32_t kByKind[] = {
      0x400000, 0x400000, 0x800000, 0x1000000, 0x200000, 0x100000, 0x80000, 0x1,    0x40,   0x2, 0x4,
      0x10,     0x8,      0x20,     0x80,      0x400,    0x2000,   0x800,   0x1000, 0x200, 0x4000, 0x8000};
  const std::uint32_t kind = kindWord & kShaderMapKindMask;
  if (kind >= 3 && kind <= 24) *needs |= kByKind[kind - 3];
}

void CopyShaderThreads(ShaderInstance* s) {
  if (!s->threadRecords) return;
  ShaderCallRecord& first = s->threadRecords[0];
  first.matrix = first.placement;
  for (std::int32_t t = 1; t < s->threadCount; ++t) {
    ShaderCallRecord& r = s->threadRecords[t];
    r = first;
    r.matrix = r.placement;
  }
}

void ShaderInformation(ShaderInstance* s) {
  ShaderCallRecord& r = s->threadRecords[0];
  ShaderInfoBlock info{};
  info.dataSize = s->dataSize;
  info.data = s->dataSize > 0 ? s->Data() : nullptr;
  info.version = kShaderHostInterface;
  {
    ShaderCallScope scope(s, CurrentShadingContext(CallingShaderThread()), CallingShaderThread());
    s->connection->information(&info);
  }
  std::uint32_t needs = info.needs, flags = info.resultFlags;
  s->interfaceVersion = info.version;
  const std::uint32_t blendUse = (s->blendMode >> 2) & 3;
  if (blendUse == 1) flags = (flags & kShaderMapResult) ? kShaderMapResult : 0;
  if (flags & (kShaderScalarResult | kShaderColourResult)) needs |= 0x400008;
  std::uint32_t kind = s->kindWord & kShaderMapKindMask;
  if (kind == 0) {
    s->kindWord = 0;
  } else if (flags & kShaderMapResult) {
    flags &= ~kShaderAddedColour;
    if (kind == 1 && blendUse != 1) flags &= ~kShaderMapResult;
  }
  const RenderScene& sc = gRenderScene;
  const SwitchRule rules[] = {
      {MapSwitch(30), 0x14000, 0, {1}},
      {MapSwitch(29), 0, 0, {3}},
      {MapSwitch(28), 0, 0x04000440, {11}},
      {sc.shadingSwitchD, 0, 0x02400308, {3, 4, 15, 22}},
      {MapSwitch(27), 0x80000, 0x08000804, {13}},
      {MapSwitch(26), 0, 0x41004020, {6, 16}},
      {MapSwitch(25), 0, 0x80008080, {17}},
      {sc.shadingSwitchB, 0x8000, 0x10001010, {14, 28}},
      {sc.rtShaders, 0x40000, 0, {}},
  };
  for (const SwitchRule& rule : rules) {
    if (rule.on) continue;
    flags &= ~rule.flags;
    needs &= ~rule.needs;
    kind = s->kindWord & kShaderMapKindMask;
    bool disabled = false;
    for (std::uint32_t k : rule.kinds) disabled = disabled || (k != 0 && k == kind);
    if (disabled) {
      s->kindWord = 0;
    } else if (&rule == &rules[3]) {
      s->kindWord &= ~0x80u;  // ray switch A: every other kind loses bit 7
    }
  }
  SetShaderModeFlags(s->kindWord, &needs);
  r.needs = needs;
  r.resultFlags = flags;
  CopyShaderThreads(s);
}

std::int32_t ShaderSetup(GroupRec* g, SHADRecord* shader, ShaderRelocationTable* relocation, const float extent[3],
                         std::uint32_t blend) {
  auto release = [&] {
    ReleaseMemoryBlock(shader->data);
    shader->data = nullptr;
    ReleaseMemoryBlock(relocation);
  };
  const std::int32_t index = shader->value76;
  if (!(gRenderScene.modeEnables & 0x80000000u) || index == 0) {
    release();
    return 0;
  }
  const std::uint64_t slots = relocation ? relocation->count : 0;
  const std::uint64_t tableSize = relocation ? relocation->totalSize : 0;
  const std::uint64_t dataSize = std::uint64_t(shader->dataLength) + 4 * slots;
  const std::uint64_t size = sizeof(ShaderInstance) + dataSize + tableSize;
  const std::uint32_t threads = JobThreads();
  auto* s = size <= INT32_MAX ? static_cast<ShaderInstance*>(AllocateMemoryBlock(size)) : nullptr;
  auto* records = s ? static_cast<ShaderCallRecord*>(AllocateMemoryBlock(threads * sizeof(ShaderCallRecord))) : nullptr;
  if (!records) {
    UEMemoryError(kShaderTag, 3, static_cast<std::int64_t>(size), nullptr);
    ReleaseMemoryBlock(s);
    release();
    return 0;
  }
  std::memset(s, 0, sizeof(ShaderInstance));
  std::memset(static_cast<void*>(records), 0, threads * sizeof(ShaderCallRecord));
  s->head = GroupAttachment{kAttachShader, static_cast<std::uint32_t>(size), nullptr};
  s->threadRecords = records;
  s->threadCount = static_cast<std::int32_t>(threads);

  // The library for this build.
  UFFileRec* file = nullptr;
  if (!UFGetReference(gControlFile, index, &file) || !file) {
    UFReleaseFile(file);
    UEInternalError(kShaderTag, 4, index, nullptr);
    FreeInstance(s);
    release();
    return 0;
  }
  const std::string path = UFGetFilePath(file) ? UFGetFilePath(file) : "";
  const std::string path64 = LibraryName64(path);
  if (path64 != path) {
    UFFileRec* file64 = nullptr;
    UFGetExactPathFile(path64.c_str(), &file64);
    UFReleaseFile(file);
    file = file64;
    if (!file) {
      UEInternalError(kShaderTag, 4, index, nullptr);
      FreeInstance(s);
      release();
      return 0;
    }
  }
  s->file = file;
  if (UEAborted()) {
    FreeInstance(s);
    release();
    return 0;
  }

  ShaderCallRecord& r = records[0];
  bool projective = false;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) r.placement[4 * i + k] = shader->matrix[i][k];
  projective = r.placement[3] != 0 || r.placement[7] != 0 || r.placement[11] != 0 || r.placement[15] != 1;
  r.projective = projective ? 1 : 0;
  r.amount = s->amount = shader->real64;
  r.bumpScale = shader->real68;
  std::copy(extent, extent + 3, s->extent);
  s->kindWord = static_cast<std::uint32_t>(shader->value72);
  s->blendMode = blend;
  s->extentFlag = (extent[0] > 0 || extent[1] > 0 || extent[2] > 0) ? kShaderHasExtent : 0;
  s->dataSize = static_cast<std::int32_t>(dataSize);
  if (shader->data && shader->dataLength > 0) std::memcpy(s->Data(), shader->data, shader->dataLength);

  if (relocation) {
    auto* copy = reinterpret_cast<ShaderRelocationTable*>(s->Data() + dataSize);
    std::memcpy(copy, relocation, tableSize);
    s->relocationSize = static_cast<std::uint32_t>(tableSize);
    if (!InitRelocationSHA2(s->Data(), static_cast<std::uint32_t>(dataSize), copy)) {
      UEInternalError(kShaderTag, 4, 0, s->file);
      FreeInstance(s);
      release();
      return 0;
    }
  }
  if (!UFValidate(s->file)) {
    UEInternalError(kShaderTag, 4, 0, s->file);
    FreeInstance(s);
    release();
    return 0;
  }
  s->connection = ConnectionFor(s);
  if (!s->connection) {
    FreeInstance(s);
    release();
    return 0;
  }

  bool survives;
  {
    ShaderVarsRec temporary{};
    temporary.group = g;
    const std::uint32_t t = CallingShaderThread();
    ShaderCallScope scope(nullptr, &temporary, t);
    if (s->connection->hostInfo) {
      ShaderHostInformation host{kShaderHostKind, kShaderHostInterface};
      s->connection->hostInfo(&host);
    }
    ShaderInformation(s);
    survives = ApplyJobMasks(g, r);
    if (survives && (s->kindWord & kShaderMapKindMask) == kShaderReflectionMapKind && !(r.resultFlags & 1)) {
      r.resultFlags &= ~0x17000u;
      if (r.resultFlags & 0x80000000u) r.resultFlags |= kShaderNeighbourDirections;
    }
  }
  CopyShaderThreads(s);
  if (survives) {
    (g->lastAttachment ? g->lastAttachment->next : g->attachments) = &s->head;
    g->lastAttachment = &s->head;
  } else {
    FreeInstance(s);
  }
  release();
  return 0;
}

void ShaderOpen(GroupRec* g, ShaderInstance* s) {
  if (!s->connection || !s->threadRecords || s->opened) return;
  const std::uint32_t t = std::min<std::uint32_t>(CallingShaderThread(), std::uint32_t(s->threadCount - 1));
  ShaderCallRecord& r = s->threadRecords[t];

  Matrix4 placement, inverse;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) placement[i][k] = r.placement[4 * i + k];
  if (!InvertMatrix4(&inverse, &placement)) IdentityMatrix4(&inverse);
  UpperLeft(inverse, r.inverseRotation);
  NormaliseRows(r.inverseRotation);
  UpperLeft(g->modelToCamera, r.groupRotation);
  NormaliseRows(r.groupRotation);
  Matrix4 combined = inverse;
  AppendMatrix4(&combined, &g->modelToCamera);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) r.combined[4 * i + k] = static_cast<float>(combined[i][k]);
  UpperLeft(combined, r.bumpAxes);
  NormaliseRows(r.bumpAxes);
  std::memcpy(r.savedAxes, r.bumpAxes, sizeof r.savedAxes);
  std::fill(r.point, r.point + 3, 0.0f);
  std::fill(r.neighbourX, r.neighbourX + 3, 0.0f);
  std::fill(r.neighbourY, r.neighbourY + 3, 0.0f);
  std::fill(r.footprint, r.footprint + 3, 0.0f);

  ShaderInitBlock init{};
  init.hostMalloc = ShaderHostMalloc;
  init.hostFree = ShaderHostFree;
  init.dataSize = s->dataSize;
  init.data = s->dataSize > 0 ? s->Data() : nullptr;
  init.pluginData = g->pluginData;
  init.pluginTag = g->pluginDataWord;
  init.pluginSize = g->pluginData ? static_cast<std::int32_t>(GetBlockSize(g->pluginData)) : 0;
  init.hostLightInfo = ShaderHostLightInfo;
  init.matrix = r.placement;
  std::int32_t result;
  {
    ShaderVarsRec temporary{};
    temporary.group = g;
    ShaderCallScope scope(s, &temporary, t);
    result = s->connection->initialize(&init);
  }
  // A shader that failed to start is not finished either.
  if (result != 0) {
    UEPluginError(kShaderTag, 6, result, nullptr, s->file);
    return;
  }
  r.instanceData = init.instanceData;
  r.hostLight = ShaderHostLight;
  r.hostCastRay = ShaderHostCastRay;
  r.layerShade = &TWLayerShade;
  r.modelQuery = TWModelShade;
  r.sample = nullptr;
  r.surface = nullptr;
  r.matrix = r.placement;
  std::fill(r.displacement, r.displacement + 3, 0.0f);
  std::fill(r.bump, r.bump + 3, 0.0f);
  r.scalar = 1;
  std::fill(r.colour, r.colour + 3, 0.0f);
  std::fill(r.addedColour, r.addedColour + 3, 0.0f);
  r.mapCoverage = 0;
  std::fill(r.mapColour, r.mapColour + 3, 0.0f);
  s->opened = 1;
  if (t != 0) s->threadRecords[0] = r;
  CopyShaderThreads(s);
}

void ShaderClose(ShaderInstance* s) {
  if (s->opened && s->connection && s->threadRecords) {
    const std::uint32_t t = std::min<std::uint32_t>(CallingShaderThread(), std::uint32_t(s->threadCount - 1));
    ShaderFinishBlock finish{s->threadRecords[t].instanceData, ShaderHostMalloc, ShaderHostFree};
    ShaderCallScope scope(s, nullptr, t);
    s->connection->finish(&finish);
  }
  s->opened = 0;
  ReleaseMemoryBlock(s->threadRecords);
  s->threadRecords = nullptr;
  s->threadCount = 0;
  UFReleaseFile(s->file);
  s->file = nullptr;
}

void ShaderFinish() {
  while (ShaderConnection* c = gConnections) {
    gConnections = c->next;
    const std::int32_t result = TWShaderCloseConnection(c);
    if (result != 0) UESystemError(kShaderTag, 5, result, c->file);
    DestroyConnection(c);
  }
  std::fill(gContextSlots.begin(), gContextSlots.end(), nullptr);
  std::fill(gInstanceSlots.begin(), gInstanceSlots.end(), nullptr);
}

ShaderCallRecord* ShaderGetGlobalShaderThread() {
  const std::uint32_t t = CallingShaderThread();
  ShaderInstance* s = CurrentShaderInstance(t);
  if (!s || !s->threadRecords || t >= std::uint32_t(s->threadCount)) return nullptr;
  return &s->threadRecords[t];
}

void GetShaderGroupWords(ShaderInstance* s, std::uint32_t thread, ShaderGroupWords* words) {
  words->channel = s->kindWord;
  words->status = &s->blendMode;
  // Resting, every thread's record holds thread 0's words (CopyShaderThreads).
  const ShaderCallRecord* r =
      s->threadRecords ? &s->threadRecords[thread < std::uint32_t(s->threadCount) ? thread : 0] : nullptr;
  words->flags = r ? r->resultFlags : 0;
  words->modifyMask = r ? r->needs : 0;
}

// ---------------------------------------------------------------- group copies and deletion

bool CopyShaderAttachment(ShaderInstance* copy, const ShaderInstance* source) {
  copy->file = nullptr;
  copy->threadRecords = nullptr;
  copy->threadCount = 0;
  copy->opened = 0;
  if (source->file) {
    copy->file = UFCopyFile(source->file);
    if (!copy->file) {
      UEMemoryError(kShaderTag, 3, 0, source->file);
      return false;
    }
  }
  if (source->threadRecords) {
    const std::uint64_t bytes = std::uint64_t(source->threadCount) * sizeof(ShaderCallRecord);
    copy->threadRecords = static_cast<ShaderCallRecord*>(AllocateMemoryBlock(bytes));
    if (!copy->threadRecords) {
      UEMemoryError(kShaderTag, 3, static_cast<std::int64_t>(bytes), source->file);
      return false;
    }
    std::memcpy(static_cast<void*>(copy->threadRecords), source->threadRecords, bytes);
    copy->threadCount = source->threadCount;
    for (std::int32_t t = 0; t < copy->threadCount; ++t)
      copy->threadRecords[t].matrix = copy->threadRecords[t].placement;
  }
  // Raw custom data points into the block's own table copy: the copy's
  // slots point into the copy.
  if (source->relocationSize > 0) RebaseShaderCustomData(copy, source);
  return true;
}

void ReleaseShaderFile(ShaderInstance* s) {
  ReleaseMemoryBlock(s->threadRecords);
  s->threadRecords = nullptr;
  s->threadCount = 0;
  UFReleaseFile(s->file);
  s->file = nullptr;
}
