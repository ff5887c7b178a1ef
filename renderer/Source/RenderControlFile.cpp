#include "renderer/Source/RenderControlFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "base/ticks.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlHeader.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/ConvertImage.h"
#include "renderer/Source/EffectOutput.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FactReader.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/FrameRecords.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/JobFileRules.h"
#include "renderer/Source/Layers/LayerOutput.h"
#include "renderer/Source/ModelPlugins.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/ShadowCache.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/process/QuickTimeHost.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

namespace {

using Atlas::MakeFourCC;

constexpr ModuleTag kControlTag = MakeFourCC("CTRL");
constexpr std::int64_t kMinimumJobMemory = 460300;

// Record codes.
enum : std::uint32_t {
  kInit = MakeFourCC("INIT"),
  kMain = MakeFourCC("MAIN"),
  kTemp = MakeFourCC("TEMP"),
  kBTmp = MakeFourCC("BTMP"),
  kGTmp = MakeFourCC("GTMP"),
  kBlur = MakeFourCC("BLUR"),
  kBlut = MakeFourCC("BLUT"),
  kGlow = MakeFourCC("GLOW"),
  kGlot = MakeFourCC("GLOT"),
  kConv = MakeFourCC("CONV"),
  kDelt = MakeFourCC("DELT"),
  kMesg = MakeFourCC("MESG"),
  kQtas = MakeFourCC("QTAS"),
  kQtob = MakeFourCC("QTOB"),
  kQtvr = MakeFourCC("QTVR"),
  kQuit = MakeFourCC("QUIT"),
};

bool gShowTemporary = false;

void Release(UFFileRec*& file) {
  UFReleaseFile(file);
  file = nullptr;
}

UFFileRec* Reference(std::int32_t index) {
  UFFileRec* file = nullptr;
  if (!UFGetReference(gControlFile, index, &file)) Release(file);
  return file;
}

void PurgeFor(UFFileRec* file) {
  if (!file) return;
  PurgeCacheTexture(file);
  PurgeCacheShadow(file);
}

// A record this program cannot run yet, because the stage it needs is missing.
bool StageMissing(bool ready, std::uint32_t code) {
  if (ready) return false;
  UEInternalError(kControlTag, 51, static_cast<std::int32_t>(code), gControlFile);
  return true;
}

void DeleteJobFile(UFFileRec* file, std::int32_t index) {
  if (!MayDeleteJobFile(file, gJob.tempFolder, gControlFile)) {
    UEInternalError(kControlTag, 50, index, file);
    return;
  }
  UFDelete(file);
}

void RunInit() {
  gJob.firstFrame = ReadLong(gControlFile);
  gJob.frameCount = ReadLong(gControlFile);
  gJob.sequence1 = ReadLong(gControlFile);
  gJob.sequence2 = ReadLong(gControlFile);
  gJob.frameStep = ReadLong(gControlFile);
  gJob.frameDuration = ReadDouble(gControlFile);
  const std::int32_t folderIndex = ReadLong(gControlFile);
  const std::int32_t outputIndex = ReadLong(gControlFile);
  std::int64_t needed = ReadLong(gControlFile);
  if (UEAborted()) return;
  gJob.frameIndex = 0;
  Release(gJob.tempFolder);
  Release(gJob.outputFile);
  Release(gJob.fieldFile);
  if (!UFGetTempFolder(gControlFile, folderIndex, &gJob.tempFolder)) Release(gJob.tempFolder);
  if (UEAborted()) return;
  // Whatever lies inside the temporary folder is the job's to delete.
  if (!MayBeTempFolder(gJob.tempFolder)) {
    UEInternalError(kControlTag, 53, folderIndex, gJob.tempFolder);
    Release(gJob.tempFolder);
    return;
  }
  UFSetTempFolder(gJob.tempFolder);
  // The old output stays until the job's first frame replaces it, so a job
  // that fails or writes nothing loses nothing.
  gJob.outputFile = Reference(outputIndex);
  if (UEAborted()) return;
  needed = std::max(needed, kMinimumJobMemory);
  std::uint64_t budget = 0, charged = 0, requested = 0, count = 0;
  GetMemoryStats(&budget, &charged, &requested, &count);
  if (static_cast<std::uint64_t>(needed) >= budget) {
    UEMemoryError(kControlTag, 39, needed, gControlFile);
    return;
  }
  PurgeFor(gJob.outputFile);
  UFGetPathFile("Field.temp", &gJob.fieldFile);
  if (UEAborted()) return;
  StartAnimationStatus();
}

void RunDelete() {
  const std::int32_t index = ReadLong(gControlFile);
  if (UEAborted()) return;
  UFFileRec* file = Reference(index);
  if (!file) return;
  DeleteJobFile(file, index);
  PurgeFor(file);
  UFReleaseFile(file);
}

// A counted run of bytes: a length the rest of the file cannot hold is a
// damaged control file, not a short skip.
void SkipCounted() {
  const std::uint32_t n = ReadUnsignedLong(gControlFile);
  if (!UEAborted()) SkipControlBytes(n);
}

void AdvanceFrame(bool counted) {
  if (!counted) return;
  ++gJob.frameIndex;
  if (gJob.frameIndex < gJob.frameCount) UpdateAnimationStatus();
}

bool LastField() { return !gRenderScene.options.fieldsRendered || (gJob.frameIndex & 1) != 0; }

// Reads the frame-data block in pieces between progress checks.  The block
// stays out of gJob while it is read: the buffer cache may release a block in
// place there whenever memory runs short.
void LoadFrameData() {
  const std::uint32_t length = gJob.header.frameDataLength;
  gJob.frameData = nullptr;
  auto* data = length ? static_cast<unsigned char*>(AllocateMemoryBlock(length)) : nullptr;
  if (!data) return;
  const std::int64_t saved = GetInFilePos(gControlFile);
  SetInFilePos(gControlFile, gJob.header.frameDataOffset);
  const std::uint32_t piece = static_cast<std::uint32_t>(std::max(RendererPreferences().blockSize, 1024));
  for (std::uint32_t done = 0; done < length && !UEAborted();) {
    const std::uint32_t n = std::min(piece, length - done);
    ReadBlock(gControlFile, data + done, n);
    done += n;
    HostProgressCheckpoint();
  }
  SetInFilePos(gControlFile, saved);
  gJob.frameData = data;
}

void ReadObjects() {
  gJob.objectCount = ReadLong(gControlFile);
  UFFileRec* stream = nullptr;
  std::int32_t streamIndex = -1;
  for (std::int32_t i = 0; i < gJob.objectCount && !UEAborted(); ++i) {
    SkipCounted();
    // The byte offset of the object's FORM 'GRUP' in its object file (the
    // writer's model reference: the group's fourth link value).  A group
    // without a model names the empty group of the program's empty object
    // file, at offset 12, and ends up without facets.
    const std::uint32_t offset = ReadUnsignedLong(gControlFile);
    const std::int32_t fileIndex = ReadLong(gControlFile);
    const std::int32_t plugin = ReadLong(gControlFile);
    if (UEAborted()) break;
    if (plugin != 0) {
      PluginControlRecord control{};
      const std::int32_t size = ReadPluginControl(&control);
      if (size != 0 && !control.block) {
        UEMemoryError(kControlTag, 11, size, gControlFile);
        break;
      }
      ReadPluginModel(fileIndex, control.block);
    } else {
      if (fileIndex != streamIndex || !stream) {
        UFFileRec* file = nullptr;
        if (!UFGetReference(gControlFile, fileIndex, &file) || !file) {
          UFReleaseFile(file);
          if (!UEAborted()) UEInternalError(kControlTag, 10, fileIndex, gControlFile);
          break;
        }
        if (stream && std::strncmp(stream->path, file->path, 256) == 0) {
          UFReleaseFile(file);
        } else {
          if (stream) {
            CloseInFile(stream);
            UFReleaseFile(stream);
          }
          stream = file;
          OpenInFile(stream);
        }
        streamIndex = fileIndex;
      }
      ReadGRUP(stream, fileIndex, offset);
    }
    HostProgressCheckpoint();
  }
  if (stream) {
    CloseInFile(stream);
    UFReleaseFile(stream);
  }
}

// After the objects: the hidden-surface pass's depth tolerance from the
// frame's largest depth; no model plug-in may still wait for its children.
void FinishFrameObjects() {
  RenderScene& s = gRenderScene;
  const double depth = s.maxDepth;
  if (s.camera.projection.perspective) {
    s.depthTolerance = depth != 0 ? 1e-10 / depth : 1e-10;
  } else {
    s.depthTolerance = 1e-10 * std::fabs(depth);
  }
  if (s.parentGroup) UEInternalError(kControlTag, 12, 0, gControlFile);
}

// The frame's blocks after the background: the sky block when the render
// flags ask for it, the lens flares, the GI and layer records.
void ReadEffectBlocks() {
  const RenderScene& s = gRenderScene;
  ReadBackForeComposite();
  if (UEAborted()) return;
  if (s.counters.flares > 0) PrepareLensFlares();
  if (!UEAborted()) ReadBufferGI();
  if (!UEAborted()) ReadLayers();
}

void RunFrame(std::uint32_t code) {
  const bool isMain = code == kMain;
  if (isMain && gJob.frameIndex >= gJob.frameCount) {
    UEInternalError(kControlTag, 41, gJob.frameIndex + 1, gControlFile);
    return;
  }
  if (StageMissing(StageReady(RenderFrame), code)) return;
  void* marker = AllocateMemoryBlock(4);
  if (!marker) {
    const std::int32_t markerCode = code == kMain ? 42 : code == kTemp ? 43 : code == kBTmp ? 44 : 45;
    UEMemoryError(kControlTag, markerCode, 4, gControlFile);
    return;
  }
  gJob.temporaryOutput = !isMain;
  gJob.display = isMain || code == kBTmp || gShowTemporary;
  gJob.glowSourceFrame = code == kGTmp;
  if (code == kGTmp) gJob.glowSource = ReadLong(gControlFile);
  UFFileRec* output = Reference(ReadLong(gControlFile));
  PurgeFor(output);

  InitFrame();
  // mode, output, render flags, width, height, filter, low level, high level
  std::uint32_t words[3];
  for (std::uint32_t& w : words) w = ReadUnsignedLong(gControlFile);
  const std::int32_t width = ReadLong(gControlFile);
  const std::int32_t height = ReadLong(gControlFile);
  const float filter = ReadReal(gControlFile);
  const std::int32_t low = ReadLong(gControlFile);
  const std::int32_t high = ReadLong(gControlFile);
  SetupScreen(words[0], words[1], words[2], width, height, low, high, filter);
  if ((isMain || code == kTemp) && gJob.display) SetStatusPhase(4);
  if (isMain && gJob.frameIndex == 0) {
    SetupAnimationStatus();
    UpdateAnimationStatus();
  }

  UFFileRec* frameFile = output;
  UFFileRec* movieFrame = nullptr;
  if (!gJob.temporaryOutput && gRenderScene.options.quickTimeMovie && gJob.header.compressorGiven) {
    UFGetNameFile(gJob.tempFolder, "ImageQT.temp", &movieFrame);
    frameFile = movieFrame;
  }
  if (frameFile) SetStatusFile(frameFile);
  SetStatusPhase(gJob.display ? 3 : 2);

  LoadFrameData();
  if (!UEAborted()) ReadCamera();
  gFrameSeed = gRenderScene.frameSeedOn ? static_cast<std::uint32_t>(CameraFrameNumber()) : 0;
  for (auto reader : {SetupGammaTables, ReadLights, ReadBackgroundColor})
    if (!UEAborted()) reader();
  if (!UEAborted()) ReadEffectBlocks();
  if (!UEAborted()) ReadObjects();
  if (!UEAborted()) FinishFrameObjects();
  ReleaseMemoryBlock(gJob.frameData);
  gJob.frameData = nullptr;
  if (!UEAborted()) {
    SetupFrame();
    if (!UEAborted()) RenderFrame(frameFile);
  }
  FinishFrame();
  if (!UEAborted() && !gJob.temporaryOutput && gJob.header.compressorGiven) CompressFrame(frameFile, output);
  if (movieFrame) {
    // A frame the host could not add stays until the job's temporary files go.
    if (!UEAborted()) UFDelete(movieFrame);
    UFReleaseFile(movieFrame);
  }
  UFReleaseFile(output);
  PurgeMemoryBlocks(marker);  // the marker with everything allocated after it
  if (code == kGTmp) gJob.glowSource = 0;
  gJob.glowSourceFrame = false;
  if (isMain) {
    if (LastField() && !UEAborted()) SetStatusPhase(5);
    AdvanceFrame(true);
  }
}

// 'BLUR', 'BLUT', 'GLOW', 'GLOT' and 'QTVR': frames of the job for the status display.
// The animation program writes (animator/handoff/control_commands.cpp) the
// blur records' third word as the sub-frame count of the blur image, and the
// glow records' files in this reading order: the image being glowed, then
// the glow layer's image, then the destination.
void RunSequence(std::uint32_t code) {
  const bool glow = code == kGlow || code == kGlot;
  const bool blur = code == kBlur || code == kBlut;
  if (StageMissing(glow ? StageReady(FinishLayers, LayersWritePSD) : true, code)) return;
  gJob.temporaryOutput = code == kBlut || code == kGlot;
  gJob.display = !(code == kGlot && !gShowTemporary);
  UFFileRec* source = Reference(ReadLong(gControlFile));
  UFFileRec* glowSource = glow ? Reference(ReadLong(gControlFile)) : nullptr;
  UFFileRec* destination = Reference(ReadLong(gControlFile));
  std::int32_t frames = 0;
  float first = 0, second = 0;
  if (blur) frames = ReadLong(gControlFile);
  if (glow) {
    first = ReadReal(gControlFile);
    second = ReadReal(gControlFile);
    if (!UEAborted()) ReadLayers();
  }
  if (!UEAborted() && destination) {
    if (!gJob.temporaryOutput && gJob.frameIndex == 0) {
      SetupAnimationStatus();
      UpdateAnimationStatus();
    }
    SetStatusFile(destination);
    PurgeFor(destination);
    if (blur) MotionBlurFrames(source, destination, frames);
    if (glow) GaussianBlurFrames(source, glowSource, destination, first, second);
    if (code == kQtvr) QTMakePanorama(source, destination);
    if (LastField() && !UEAborted()) SetStatusPhase(5);
    AdvanceFrame(!gJob.temporaryOutput || code == kQtvr);
  }
  if (glow) {
    LayersWritePSD();
    FinishLayers();
  }
  UFReleaseFile(source);
  UFReleaseFile(glowSource);
  UFReleaseFile(destination);
}

void RunConvert() {
  const std::int32_t index = ReadLong(gControlFile);
  if (UEAborted()) return;
  UFFileRec* file = Reference(index);
  if (!file) return;
  PurgeFor(file);
  ConvertTo256Colors(file);
  UFReleaseFile(file);
}

void RunAddSound() {
  UFFileRec* source = Reference(ReadLong(gControlFile));
  UFFileRec* destination = Reference(ReadLong(gControlFile));
  const std::int32_t value = ReadLong(gControlFile);
  if (!UEAborted()) QTAddSound(source, destination, value);
  UFReleaseFile(source);
  UFReleaseFile(destination);
}

void RunObjectMovie() {
  UFFileRec* file = Reference(ReadLong(gControlFile));
  QTObjectMovieSettings settings{};
  for (std::int32_t& w : settings.words) w = ReadLong(gControlFile);
  for (float& r : settings.reals) r = ReadReal(gControlFile);
  if (!UEAborted() && file) {
    PurgeFor(file);
    QTMakeObjectMovie(file, &settings);
  }
  UFReleaseFile(file);
}

// Runs one record; false after 'QUIT'.
bool RunRecord(std::uint32_t code) {
  switch (code) {
    case kInit: RunInit(); break;
    case kMain:
    case kTemp:
    case kBTmp:
    case kGTmp: RunFrame(code); break;
    case kBlur:
    case kBlut:
    case kGlow:
    case kGlot:
    case kQtvr: RunSequence(code); break;
    case kConv: RunConvert(); break;
    case kDelt: RunDelete(); break;
    case kMesg: SkipCounted(); break;
    case kQtas: RunAddSound(); break;
    case kQtob: RunObjectMovie(); break;
    case kQuit: return false;
    default: UEInternalError(kControlTag, 46, static_cast<std::int32_t>(code), gControlFile); break;
  }
  return true;
}

void FinishJob() {
  HostProgressCall();
  PurgeCacheTextures();
  PurgeCacheShadows();
  FinishCachePages();
  FinishCacheFile();
  Release(gJob.outputFile);
  UFDeleteTemps(gJob.tempFolder);
  Release(gJob.tempFolder);
  Release(gJob.fieldFile);
  ReleaseMemoryBlock(gJob.fileTable);
  gJob.fileTable = nullptr;
}

}  // namespace

void RenderControlFile(bool showTemporaryFrames) {
  ResetControlJob();
  ResetFrameOutput();
  gShowTemporary = showTemporaryFrames;
  gJob.startTime = static_cast<std::int64_t>(std::time(nullptr));
  gJob.startTicks = FWTickCount();
  // A record cut off by the end of the file is a damaged control file.
  SetInFileShortError(gControlFile, kControlTag, 55);
  ReadControlHeader();
  if (!UEAborted()) {
    SetStatusPhase(1);
    SetStatusPhase(5);
    InitCacheFile();
    gJob.frameIndex = 0;
    gJob.glowSource = 0;
    bool quit = false;
    while (!EndOfInput(gControlFile) && !UEAborted()) {
      const std::uint32_t code = ReadUnsignedLong(gControlFile);
      if (UEAborted()) break;
      if (!RunRecord(code)) {
        quit = true;
        break;
      }
    }
    // A control file cut short may have lost any number of records.
    if (!quit && !UEAborted())
      UEInternalError(kControlTag, 54, static_cast<std::int32_t>(GetInFilePos(gControlFile)), gControlFile);
    FinishJob();
  }
  if (gJob.effect.active) UEAborted() ? AbortEffect() : EffectDone();
}
