/*
 * Runs one render job described by a record shared with the host, or sets the same library up for
 * calls from the host's side. A job first takes its memory budget and preferences, then prepares
 * the noise tables and scene defaults, works through the control file by way of the shared
 * gControlFile, and at the end copies any error into the record. The two host functions form a
 * pair: what the first sets up stays in place until the second releases it. The preferences are
 * shared state that later readers may change.
 */
#include "renderer/Source/CameraMain.h"

#include <cstring>
#include <string>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderControlFile.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/process/QuickTimeHost.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/TextReader.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/Noise.h"
#include "renderer/services/text/PString.h"

namespace {

constexpr ModuleTag kCameraTag = Atlas::MakeFourCC("CMRA");
constexpr std::uint64_t kMinimumBudget = 460300;
constexpr std::uint64_t kBudgetReserve = 0x180000;
constexpr std::int64_t kHostBudgetCap = 0x79E00000;

CameraPreferences gPreferences;
HostCallFunction gHostCall = nullptr;

constexpr CameraPreferences kDefaultPreferences = {true, true, true, true, true, 10, 10, 1048576, -32768, 0};

// Keys of "CameraPreferences.txt", in the order they are compared.
struct PreferenceKey {
  const char* key;
  void (*keep)(std::int32_t value);
};

const PreferenceKey kKeys[] = {
    {"CULLGROUPS", [](std::int32_t v) { gPreferences.cullGroups = v != 0; }},
    {"RTREFLECTION", [](std::int32_t v) { gPreferences.rtReflection = v != 0; }},
    {"RTREFRACTION", [](std::int32_t v) { gPreferences.rtRefraction = v != 0; }},
    {"RTSHADOW", [](std::int32_t v) { gPreferences.rtShadow = v != 0; }},
    {"RTSHADER", [](std::int32_t v) { gPreferences.rtShader = v != 0; }},
    {"RTRECURSION", [](std::int32_t v) { gPreferences.rtRecursion = v; }},
    {"RTBSP", [](std::int32_t v) { gPreferences.rtBSP = v; }},
    {"BLOCKSIZE", [](std::int32_t v) { gPreferences.blockSize = v; }},
    {"CACHEMEMORY", [](std::int32_t v) { gPreferences.cacheMemory = v; }},
};

void ReadPreferencesFile() {
  UFFileRec* file = nullptr;
  const std::string path = std::string(UFGetDefaultPath()) + "TW Resources/CameraPreferences.txt";
  if (!UFGetPathFile(path.c_str(), &file)) {
    UFReleaseFile(file);
    return;
  }
  TextOpenInFile(file);
  // Each line is a key and a number; TextReadLn drops whatever is left of it, so a line with an
  // unknown key is passed over. Keys match in any case because the word is raised to upper case
  // first.
  while (!UEAborted() && !TextEndOfInput(file)) {
    PString word;
    PStrCpy(word, TextReadWord(file));
    PStrUpperCase(word);
    for (const PreferenceKey& k : kKeys) {
      if (PStrCompare(word, PS(k.key)) == 0) {
        k.keep(TextReadInt(file));
        break;
      }
    }
    TextReadLn(file);
  }
  TextCloseInFile(file);
  UFReleaseFile(file);
}

// The clamps compare unsigned, so negative values pass unchanged.
void ClampPreferences() {
  CameraPreferences& p = gPreferences;
  if (p.rtRecursion == 0) p.rtRecursion = 1;
  // As unsigned, -1 is 4294967295 and stays, while 0, 1 and 2 become 3.
  if (static_cast<std::uint32_t>(p.rtBSP) < 3) p.rtBSP = 3;
  // Zero has to be replaced before the lower limit is tested, or it would end as 1024 and not as
  // the default 1048576.
  if (p.blockSize == 0) p.blockSize = 1048576;
  if (static_cast<std::uint32_t>(p.blockSize) < 1024) p.blockSize = 1024;
}

void SetHomeFromRecord() {
  UFInitialize();
  UFSetDefaultPath(HostRecordPath(kHRProgramPathBuffer));
}

void SetUpJob() {
  InitCachePages();
  SetMemoryCallback(ReleaseCacheMemory);
  gFrameSeed = 1;
  std::uint32_t seed = 1;
  // InitNoise gets the seed by address, and the fraction table starts from whatever it leaves
  // there. Every job begins with seed 1.
  if (!InitNoise(AllocatePermBlock, &seed)) UEMemoryError(kCameraTag, 2, 0, nullptr);
  FillRandomFractionTable(seed);
  gRenderScene = RenderScene{};
  gJob.frameDuration = 1.0 / 30.0;
  InitJobDefaults();
  FillDitherMatrix();
  FillByteToUnitTable();
  FinishRays();
}

// Takes the control file: the file at exactly the record's path (a namesake
// in the home folder is another job's), else "Radeda.ccn" in the home
// folder.  Null when the file does not exist.
UFFileRec* TakeControlFile() {
  UFFileRec* file = nullptr;
  const char* path = HostRecordPath(kHRControlFileBuffer);
  const bool found = path[0] ? UFGetExactPathFile(path, &file) : UFGetControlFile(&file);
  if (found) return file;
  UFReleaseFile(file);
  return nullptr;
}

// Runs the control file's job; the file's record (null when there is none)
// is handed back for the end of the job to delete or keep.
UFFileRec* RunJob() {
  StatusEnable(1);
  UFFileRec* control = TakeControlFile();
  if (control && UFSetupControlFile(control) && OpenInFile(control)) {
    // The header reader uses gControlFile instead of a parameter, so it is set just while the file
    // is open and cleared before the file is closed.
    gControlFile = control;
    RenderControlFile(HostRecordGet32(kHRRenderOption) != 0);
    gControlFile = nullptr;
    CloseInFile(control);
  }
  StatusEnable(0);
  return control;
}

void PassErrorToRecord() {
  if (!UEAborted()) return;
  UEErrorRecord error;
  UEGetError(&error);
  // An abort without an error code is passed on as an abort request, and the error fields stay
  // untouched.
  if (error.code == 0) {
    HostRecordSet32(kHRAbortRequest, 1);
    return;
  }
  HostRecordSet32(kHRErrorNumber, error.code);
  HostRecordSet32(kHRErrorModule, static_cast<std::int32_t>(error.tag));
  HostRecordSet32(kHRErrorKind, error.kind);
  if (unsigned char* text = HostRecordField(kHRErrorText)) PStrCpy(text, error.text);
}

}  // namespace

CameraPreferences& RendererPreferences() { return gPreferences; }

void GetCameraPreferences(std::int64_t limit) {
  // A page file of an earlier call belongs to the budget about to be replaced.
  UFReleaseFile(gCachePageFile);
  gCachePageFile = nullptr;
  UEInitialize();
  UESetQuiet(true);
  gPreferences = kDefaultPreferences;
  gPreferences.threadCount = HostRecordGet32(kHRThreadCount);
  std::uint64_t budget = limit != 0 ? static_cast<std::uint64_t>(limit) : UMFreeMemorySize(kBudgetReserve);
  if (budget < kMinimumBudget) UEMemoryError(kCameraTag, 1, kMinimumBudget, nullptr);
  InitMemory(budget);
  if (!UEAborted()) ReadPreferencesFile();
  // Trouble with the preferences file does not end the job: the abort state is cleared, the keys
  // read so far stay, and the clamps then run over them. The page file is fetched after this, so
  // an abort raised there would still be seen by the caller.
  UESetAborted(false);
  UESetQuiet(false);
  ClampPreferences();
  UFGetCacheFile(nullptr, &gCachePageFile);
}

std::int32_t CameraMain(unsigned char* record) {
  SetHostRecord(record);
  UEInitialize();
  std::int32_t result = 0;
  const std::int32_t version = HostRecordGet32(kHRVersion);
  if (version != kHostRecordVersion) {
    UEInternalError(kCameraTag, 3, version, nullptr);
  } else {
    SetHomeFromRecord();
    GetCameraPreferences(HostRecordGet64(kHRMemoryLimit));
    UFFileRec* control = nullptr;
    if (!UEAborted()) {
      SetUpJob();
      if (!UEAborted()) control = RunJob();
      FinishNoise(ReleasePermBlock);
    }
    UFReleaseFile(gCachePageFile);
    gCachePageFile = nullptr;
    QTFinish();
    // The control file goes only when every step, the finish included, succeeded.
    if (control) {
      // The 1 says that a control file was taken, even if rendering it failed; the error itself
      // travels in the record.
      result = 1;
      if (!UEAborted()) UFDelete(control);
      UFReleaseFile(control);
    }
    FinishMemory();
  }
  // Comes last so that errors raised while finishing are reported as well.
  PassErrorToRecord();
  return result;
}

bool InitCameraHost(unsigned char* record, HostCallFunction hostCall) {
  gHostCall = hostCall;
  SetHostRecord(record);
  UEInitialize();
  SetHomeFromRecord();
  std::int64_t limit = HostRecordGet64(kHRMemoryLimit);
  // The cap is 1950 MiB. A limit of 0 stays 0 and so still means the default budget, which is not
  // capped here.
  if (limit > kHostBudgetCap) limit = kHostBudgetCap;
  GetCameraPreferences(limit);
  return !UEAborted();
}

HostCallFunction GetHostCallFunction() { return gHostCall; }

// The page file goes before the memory, as in CameraMain; the result is the one QTFinish gives.
std::int32_t FinishCameraHost() {
  UFReleaseFile(gCachePageFile);
  gCachePageFile = nullptr;
  FinishMemory();
  return QTFinish();
}
