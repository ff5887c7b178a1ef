/*
 * Reads the head of the control file into gJob and leaves the file at the first command. Values
 * are taken in file order, so a read added or left out shifts all that follow. The section offsets
 * are checked against the file size before anything acts on them. Then come the effect settings,
 * from a block inside the control file or from a separate text file, both brought into one block
 * layout that is handed to InitializeEffect. Errors are raised through the UE functions and
 * noticed by UEAborted, which is asked between the stages.
 */
#include "renderer/Source/ControlHeader.h"

#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "plugins/abi/effect_output.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EffectOutput.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/TextReader.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr ModuleTag kControlTag = Atlas::MakeFourCC("CTRL");
constexpr std::int32_t kNoSource = -1;
constexpr std::uint32_t kLastEfxType = 11;

bool Bit(std::uint32_t flags, int bit) { return (flags >> bit) & 1; }

std::int32_t Get(const unsigned char* block, std::uint32_t offset) {
  return static_cast<std::int32_t>(Atlas::LoadLE32(block + offset));
}
void Put(unsigned char* block, std::uint32_t offset, std::int32_t v) {
  Atlas::StoreLE32(block + offset, static_cast<std::uint32_t>(v));
}

// The path field need not end in a zero: a path that fills all kEfxPathSize bytes is still read
// within the field.
std::string EffectPath(const unsigned char* block) {
  return std::string(reinterpret_cast<const char*>(block + kEfxPath), strnlen(reinterpret_cast<const char*>(block + kEfxPath), kEfxPathSize));
}

bool OneOf(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
  for (std::uint32_t s : set)
    if (v == s) return true;
  return false;
}

void TakeEffectFields(const unsigned char* block) {
  EffectJobSettings& e = gJob.effect;
  e.width = Get(block, kEfxWidth);
  e.height = Get(block, kEfxHeight);
  e.formatCode = static_cast<std::uint32_t>(Get(block, kEfxFormat));
  e.programSource = Get(block, kEfxProgram);
  e.previewSource = Get(block, kEfxPreview);
  e.auxSource = Get(block, kEfxAux);
  e.overlay = block[kEfxOverlay] != 0;
  e.programOverlay = e.programSource != kNoSource && OneOf(e.formatCode, {3, 8, 9, 10, 11});
}

// Removes what lies at exactly the effect path; the existence check would
// also find (and so delete) a namesake in the home folder.
void DeleteIfPresent(const std::string& path) {
  UFFileRec* file = nullptr;
  UFGetNameFile(nullptr, path.c_str(), &file);
  UFReleaseFile(file);
}

// Starts the component; the old output at the effect path goes only once the
// component has taken the job, so a failed start loses no file.
bool StartEffect(const unsigned char* block, std::uint32_t size, std::int32_t failureCode) {
  const std::string path = EffectPath(block);
  // Without a path there is nothing to start, which counts as success; gJob.effect.active then
  // stays false.
  if (path.empty()) return true;
  if (InitializeEffect(block, size) == 0) {
    UEInternalError(kControlTag, failureCode, 0, gControlFile);
    return false;
  }
  DeleteIfPresent(path);
  gJob.effect.active = true;
  return true;
}

// The animation program encodes the block field by field, little-endian at
// these offsets (animator/handoff/effect_settings_record.cpp).
void ReadEffectBlock() {
  const std::int32_t length = ReadLong(gControlFile);
  if (UEAborted()) return;
  // Too short for its fields, or longer than the rest of the file: refused
  // before anything is allocated for it.
  const std::int64_t rest = GetInFileSize(gControlFile) - GetInFilePos(gControlFile);
  // The minimum is cast to signed so that a length such as -1 counts as too short; compared
  // unsigned it would pass as a huge number.
  if (length < static_cast<std::int32_t>(kEffectSettingsMinimum) || length > rest) {
    UEInternalError(kControlTag, 52, length, gControlFile);
    return;
  }
  auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(static_cast<std::uint64_t>(length)));
  if (!block) {
    UEMemoryError(kControlTag, 14, length, gControlFile);
    return;
  }
  ReadBlock(gControlFile, block, static_cast<std::uint64_t>(length));
  if (!UEAborted()) {
    TakeEffectFields(block);
    gJob.effect.noEffectPath = EffectPath(block).empty() && OneOf(gJob.effect.formatCode, {6, 7, 8, 11});
    // A type the writer has no channels for would give files whose header
    // names a type they do not hold: refused as the text file's is.
    if (!EffectPath(block).empty() && gJob.effect.formatCode > kLastEfxType) {
      UEInternalError(kControlTag, 16, static_cast<std::int32_t>(gJob.effect.formatCode), gControlFile);
    } else {
      StartEffect(block, static_cast<std::uint32_t>(length), 15);
    }
  }
  ReleaseMemoryBlock(block);
}

struct FormatChoice {
  std::uint32_t code;
  std::int32_t program, preview, aux;
};

// Turns the number on the format line into a type code and its source numbers, kNoSource where
// there is none: 42 gives type 4 with program 1 and preview 2. A nonzero program line selects
// source 1 over 0, but only for the numbers 4, 41 and 6 to 9. Unlisted numbers become type 6.
FormatChoice ChooseFormat(std::int32_t n, std::int32_t programLine) {
  const std::int32_t program = programLine != 0 ? 1 : 0;
  switch (n) {
    case 1: return {0, kNoSource, kNoSource, kNoSource};
    case 2: return {1, kNoSource, kNoSource, kNoSource};
    case 3: return {2, kNoSource, kNoSource, kNoSource};
    case 4:
    case 41: return {3, program, kNoSource, kNoSource};
    case 6: return {8, program, kNoSource, kNoSource};
    case 7: return {9, program, kNoSource, kNoSource};
    case 8: return {10, program, kNoSource, kNoSource};
    case 9: return {11, program, kNoSource, kNoSource};
    case 42: return {4, 1, 2, kNoSource};
    case 43: return {5, 0, 1, 2};
    case 52: return {7, 0, 1, kNoSource};
    default: return {6, 0, kNoSource, kNoSource};
  }
}

// The text is a Pascal string with its length in byte 0. "abc" puts three characters at offset and
// a zero at offset + 3; a longer text is cut to kEfxPathSize - 1 characters so that the zero still
// fits.
void CopyLine(unsigned char* block, std::uint32_t offset, const unsigned char* text) {
  std::size_t n = text[0] < kEfxPathSize - 1 ? text[0] : kEfxPathSize - 1;
  std::memcpy(block + offset, text + 1, n);
  block[offset + n] = 0;
}

// "EFXSettings.txt" in the renderer's folder, one value a line.
void ReadEffectText(UFFileRec* file) {
  unsigned char block[kEffectSettingsTextSize] = {};
  TextOpenInFile(file);
  CopyLine(block, kEfxPath, TextReadLnString(file));
  CopyLine(block, kEfxSecondPath, TextReadLnString(file));
  Put(block, kEfxLine3, TextReadLnInt(file));
  const std::int32_t pal = TextReadLnInt(file);
  Put(block, kEfxPal, pal);
  block[kEfxOverlay] = TextReadLnInt(file) != 0;
  const std::int32_t programLine = TextReadLnInt(file);
  Atlas::StoreLE64(block + kEfxReal, std::bit_cast<std::uint64_t>(TextReadLnReal(file)));
  // A file cut before its format line names no format; read as 0 it would
  // silently become type 6.
  const bool noFormatLine = TextEndOfInput(file);
  const FormatChoice format = ChooseFormat(TextReadLnInt(file), programLine);
  Put(block, kEfxLine9, TextReadLnInt(file));
  if (!TextEndOfInput(file)) Put(block, kEfxLine10, TextReadLnInt(file));
  TextCloseInFile(file);
  if (UEAborted()) return;
  Put(block, kEfxFormat, static_cast<std::int32_t>(format.code));
  Put(block, kEfxProgram, format.program);
  Put(block, kEfxPreview, format.preview);
  Put(block, kEfxAux, format.aux);
  Put(block, kEfxWidth, 720);
  Put(block, kEfxHeight, pal != 0 ? 576 : 486);
  // TakeEffectFields reads the block back, so the format, sources and size have to be in it by
  // now.
  TakeEffectFields(block);
  gJob.effect.noEffectPath = EffectPath(block).empty();
  // Text settings stop at type 9, so the format numbers 8 and 9, which give types 10 and 11, are
  // refused here, with or without a path.
  if (noFormatLine || format.code > 9) {
    UEInternalError(kControlTag, 16, 0, gControlFile);
    return;
  }
  StartEffect(block, sizeof block, 17);
}

void ReadEffectSettings(std::uint32_t flags) {
  gJob.effect = EffectJobSettings{};
  // Type 1 stands when there is neither a block nor a text file.
  gJob.effect.formatCode = 1;
  if (Bit(flags, 21)) {
    ReadEffectBlock();
    return;
  }
  UFFileRec* text = nullptr;
  if (UFGetPathFile("EFXSettings.txt", &text)) ReadEffectText(text);
  UFReleaseFile(text);
}

// Each section must lie inside the file; sums are taken in 64 bits, so no
// offset or length wraps around.
void CheckSections(const ControlHeaderSettings& h) {
  const std::uint64_t size = static_cast<std::uint64_t>(GetInFileSize(gControlFile));
  struct Check {
    std::uint64_t offset, length;
    std::int32_t code;
  } checks[] = {{h.sectionAOffset, h.sectionALength, 20},
                {h.tableOffset, h.tableLength, 22},
                {h.sectionCOffset, h.sectionCLength, 24},
                {h.frameDataOffset, h.frameDataLength, 26}};
  // In a file of 1000 bytes a section at 900 of length 200 reaches 1100 and raises its code plus
  // 1; an offset beyond the file raises the code itself. An empty section right at the file's end
  // passes. The first failure ends the checks.
  for (const Check& c : checks) {
    if (c.offset > size) return UEInternalError(kControlTag, c.code, static_cast<std::int32_t>(c.offset), gControlFile);
    if (c.offset + c.length > size)
      return UEInternalError(kControlTag, c.code + 1, static_cast<std::int32_t>(c.length), gControlFile);
  }
  if (h.commandOffset > size)
    return UEInternalError(kControlTag, 28, static_cast<std::int32_t>(h.commandOffset), gControlFile);
  if (h.creator != Atlas::MakeFourCC("TWDC"))
    UEInternalError(kControlTag, 29, static_cast<std::int32_t>(h.creator), gControlFile);
}

void SetStickyFlag(std::uint32_t offset, bool bit) {
  // A 0 bit leaves the record alone, so a flag that was already set survives; any nonzero value is
  // made 1.
  if (bit || HostRecordGet32(offset) != 0) HostRecordSet32(offset, 1);
}

void DefaultCompressor(ControlHeaderSettings& h) {
  const bool raw = h.quickTimeMovie && Bit(h.flags, 19);
  const std::uint32_t defaults[10] = {Atlas::MakeFourCC(raw ? "raw " : "rle "), 24, 1024, 0, 0x001E0000, 0, 0, 33, 256,
                                      256};
  std::memcpy(h.compressor, defaults, sizeof defaults);
}

}  // namespace

void ReadControlHeader() {
  ControlHeaderSettings& h = gJob.header;
  h = ControlHeaderSettings{};
  h.version = ReadUnsignedLong(gControlFile);
  if (UEAborted()) return;
  // Just the low byte decides; the rest of the word is kept in h.version untested.
  if ((h.version & 0xFF) != kControlVersion) {
    UEInternalError(0, 1, static_cast<std::int32_t>(h.version), gControlFile);
    return;
  }
  h.flags = ReadUnsignedLong(gControlFile);
  SetStickyFlag(kHRHeaderFlag30, Bit(h.flags, 30));
  SetStickyFlag(kHRHeaderFlag31, Bit(h.flags, 31));
  h.quickTimeMovie = Bit(h.flags, 29);
  h.pictFiles = !h.quickTimeMovie && Bit(h.flags, 28);
  h.compressorGiven = Bit(h.flags, 27);
  h.hostTextures = Bit(h.flags, 26);
  h.pngFiles = !h.quickTimeMovie && Bit(h.flags, 18);
  h.tgaFiles = !h.quickTimeMovie && Bit(h.flags, 17);
  std::uint32_t* words[] = {&h.sectionALength, &h.sectionAOffset, &h.tableLength,     &h.tableOffset,
                            &h.sectionCLength, &h.sectionCOffset, &h.frameDataLength, &h.frameDataOffset,
                            &h.commandOffset,  &h.creator};
  for (std::uint32_t* w : words) *w = ReadUnsignedLong(gControlFile);
  // Two words whose values are not kept; the reads move the position on to the effect block or the
  // compressor words.
  ReadUnsignedLong(gControlFile);
  ReadUnsignedLong(gControlFile);
  if (UEAborted()) return;
  // Checked before anything of the job is acted on.
  CheckSections(h);
  if (UEAborted()) return;

  ReadEffectSettings(h.flags);
  if (UEAborted()) return;
  if (h.compressorGiven) {
    for (std::uint32_t& v : h.compressor) v = ReadUnsignedLong(gControlFile);
  } else {
    DefaultCompressor(h);
  }
  CameraPreferences& prefs = RendererPreferences();
  if (Bit(h.flags, 20)) {
    std::int32_t recursion = ReadLong(gControlFile);
    // This replaces a preference that ClampPreferences has already been over, so zero is caught
    // again here.
    prefs.rtRecursion = recursion == 0 ? 1 : recursion;
  }
  if (Bit(h.flags, 24)) prefs.cacheMemory = ReadLong(gControlFile);
  h.cacheKey = Bit(h.flags, 23) ? ReadLong(gControlFile) : 0;
  if (UEAborted()) return;

  if (h.tableLength != 0) {
    // CheckSections has bounded this length by the file size, so a damaged header cannot ask for
    // more than the file holds.
    gJob.fileTable = static_cast<unsigned char*>(AllocateMemoryBlock(h.tableLength));
    if (!gJob.fileTable) {
      UEMemoryError(kControlTag, 30, h.tableLength, gControlFile);
      return;
    }
    ExtractBlock(gControlFile, gJob.fileTable, h.tableLength, h.tableOffset);
  }
  // The commands start at their own offset, wherever the reads above have left the position.
  SetInFilePos(gControlFile, h.commandOffset);
}
