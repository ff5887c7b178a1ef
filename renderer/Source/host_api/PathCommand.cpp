#include <cstring>
#include <string>

#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/services/files/UFile.h"

void ResolvePathCommand(unsigned char* record) {
  // The path may lack its zero: it ends at the record's end at the latest.
  const char* text = reinterpret_cast<const char*>(record + kBRPath);
  const std::string path(text, strnlen(text, kBridgeCommandRecordSize - kBRPath));
  UFFileRec* file = nullptr;
  UFGetPathFile(path.c_str(), &file);
  UFReleaseFile(file);
}
