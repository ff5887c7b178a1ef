// Uncompressed true-colour TGA: an 18-byte header (its two-byte numbers
// least significant byte first), then the rows top row first, pixels blue,
// green, red and, at depth 32, alpha.
#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/PNG/ImageFileOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

struct RowTarget {
  UFFileRec* file;
  std::uint32_t bytes;
};

bool AppendRow(void* target, const unsigned char* bytes) {
  const auto* t = static_cast<const RowTarget*>(target);
  WriteBlock(t->file, bytes, t->bytes);
  return !UEAborted();
}

void WriteLittle16(UFFileRec* file, std::int32_t value) {
  WriteByte(file, static_cast<std::uint32_t>(value) & 0xFF);
  WriteByte(file, (static_cast<std::uint32_t>(value) >> 8) & 0xFF);
}

}  // namespace

bool OpenOutputTGA(UFFileRec* file) {
  if (SecondFieldPass()) OpenInFile(gJob.fieldFile);
  if (!CreateOutFile(file, Atlas::MakeFourCC("TWAR"), Atlas::MakeFourCC("TPIC")) || UEAborted()) return false;
  const FrameOptions& o = gRenderScene.options;
  const bool alpha = OutputDepth() == 32;
  WriteByte(file, 0);  // no image ID
  WriteByte(file, 0);  // no colour map
  WriteByte(file, 2);  // uncompressed true colour
  WriteInt(file, 0);   // colour map: first index, length, entry size
  WriteInt(file, 0);
  WriteByte(file, 2);
  WriteInt(file, 0);   // origin
  WriteInt(file, 0);
  WriteLittle16(file, o.width);
  WriteLittle16(file, o.height);
  // Rows hold 3 bytes a pixel at every depth but 32; at 32 the descriptor
  // says the fourth byte is alpha and the first row is the top one.
  WriteByte(file, alpha ? 32 : 24);
  WriteByte(file, alpha ? 0x28 : 0x20);
  return !UEAborted();
}

bool WriteTGA(UFFileRec* file, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress) {
  if (UEAborted()) return false;
  RowTarget target{file, static_cast<std::uint32_t>(band->right - band->left) * (OutputDepth() == 32 ? 4u : 3u)};
  return WriteFileRows(rows, *band, hasContent, showProgress, FileRowOrder::kBGR, FileRowSink{AppendRow, nullptr, &target});
}

void CloseOutputTGA(UFFileRec* file) { FinishFrameFile(file); }
