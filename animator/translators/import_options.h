#pragma once
// The request of one import call, passed to every importer's Import.
struct ImportOptions {
  bool skipOptionsDialog = false;
  bool skipReport = false;
  int fileCount = 1;  // files of the batch, for dialog titles
  bool reserved1 = false;
  float reserved2 = 40.0f;
  bool reserved3 = false;
  bool reserved4 = false;
  bool reserved5 = false;
  bool swapYZ = true;  // read by the DXF importer
  bool reversePolygons = false;
};
