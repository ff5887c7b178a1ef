// A stand-in for the effects stage's colour conversion, linked only into a
// test build of the renderer process.  It does what a long conversion does
// midway: it has a work file in the temporary folder and the converted file
// half written beside the original, and it asks its host for progress.  A
// host that dies at that request leaves both behind unless the renderer
// removes them.
#include <cstring>

#include "renderer/Source/ConvertImage.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"

void ConvertTo256Colors(UFFileRec* file) {
  UFFileRec* work = nullptr;
  UFGetNameFile(nullptr, "Convert.temp", &work);
  UFCreateW(work);
  UFWrite(work, "work", 4);
  if (CreateOutFile(file, 0, 0)) {
    WriteBlock(file, "converted", std::strlen("converted"));
    FlushOutFile(file);
  }
  HostProgressCall();
  CloseOutFile(file);
  UFClose(work);
  UFDelete(work);
  UFReleaseFile(work);
}
