#pragma once
// The renderer's entry for one render job, its preferences and the host-side
// set-up of the renderer library.
#include <cstdint>

// The settings of "CameraPreferences.txt" (and the thread count of the job record).
struct CameraPreferences {
  bool cullGroups;
  bool rtReflection;
  bool rtRefraction;
  bool rtShadow;
  bool rtShader;
  std::int32_t rtRecursion;  // the control-file header may replace it
  std::int32_t rtBSP;
  std::int32_t blockSize;    // largest piece read from a file between two progress checks
  std::int32_t cacheMemory;  // the control-file header may replace it
  std::int32_t threadCount;
};

CameraPreferences& RendererPreferences();

// Runs one job on the record; 1 when a control file was found and opened,
// 0 otherwise.  Errors reach the caller through the record's error fields.
std::int32_t CameraMain(unsigned char* record);
// Sets the memory budget (0: the default) and reads the preferences.
void GetCameraPreferences(std::int64_t limit);

// The routine by which the host's plug-in callbacks call the renderer process.
using HostCallFunction = std::int32_t (*)(std::uint32_t code, unsigned char* commandRecord);
bool InitCameraHost(unsigned char* record, HostCallFunction hostCall);
HostCallFunction GetHostCallFunction();
std::int32_t FinishCameraHost();
