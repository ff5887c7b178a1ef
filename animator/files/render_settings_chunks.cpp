/*
 * Writes the render settings as a FORM of small tagged chunks and reads them back from files of
 * many versions. Reading fills a working copy chunk by chunk, then converts old meanings by
 * version number, and only then stores the copy, the network settings and the layer sets. Project
 * time is the exception: converting an old file changes the global directly, so it is saved first
 * and put back if the read throws. Network and layer data pass through an owner service that may
 * be absent. The registration applies both directions to the program's default spec.
 */
#include "animator/files/render_settings_chunks.h"

#include "animator/channels/curves/project_time.h"
#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/image_options_chunks.h"
#include "animator/files/project_forms.h"
#include "animator/files/project_time_form.h"
#include "animator/media/image_output_spec.h"
#include "animator/media/vid_file_locator.h"
#include "animator/scene/project_time_ops.h"
#include "base/files/chunk_io.h"

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kStringField = 256;

constexpr std::uint32_t Bit(int n) { return 1u << n; }

// The reference to a five-character array accepts a four-letter literal with its terminator, so a
// tag of another length does not compile. The chunk is declared as 256 bytes however short the
// text is.
void WriteString(Strm_Stream& s, const char (&id)[5], const FWString& text) {
  ChunkWriteHeader(s, MakeFourCC(id), kStringField);
  Atlas::Strm_WritePString(s, text, kStringField);
}

void WritePair32(Strm_Stream& s, const char (&id)[5], std::int32_t a, std::int32_t b) {
  ChunkWriteHeader(s, MakeFourCC(id), 8);
  Atlas::Strm_Write32(s, std::uint32_t(a));
  Atlas::Strm_Write32(s, std::uint32_t(b));
}

// Narrows to a 32-bit float, so a double such as 0.1 comes back slightly changed.
void WriteFloat(Strm_Stream& s, const char (&id)[5], double v) {
  ChunkWriteHeader(s, MakeFourCC(id), 4);
  Atlas::Strm_WriteFloat(s, float(v));
}

// The 64-bit parameter takes signed and unsigned 32-bit values alike. The cast keeps the low 32
// bits: -1 is stored as 0xFFFFFFFF, and Read32 makes it -1 again.
void U32(Strm_Stream& s, const char (&id)[5], std::int64_t v) { WriteChunkU32(s, MakeFourCC(id), std::uint32_t(v)); }
void U16(Strm_Stream& s, const char (&id)[5], std::int32_t v) { WriteChunkU16(s, MakeFourCC(id), std::uint16_t(v)); }
void Dbl(Strm_Stream& s, const char (&id)[5], double v) { WriteChunkDouble(s, MakeFourCC(id), v); }

// The cast brings the sign back: 0xFFFF, which U16 stores for -1, reads as -1.
std::int16_t Read16(Strm_Stream& b) { return std::int16_t(Atlas::Strm_Read16(b)); }
std::int32_t Read32(Strm_Stream& b) { return std::int32_t(Atlas::Strm_Read32(b)); }

// The 'rout' numbering of version 2803 and older.
std::int16_t RenumberedOutputSelector(std::int16_t stored) {
  // Stored 1 to 4 become 0 to 3, and 6 to 9 become 4 to 7; everything else, including 0 and 5,
  // becomes 8. It must run just once per read, since a second pass would turn 1, by then 0, into
  // 8.
  switch (stored) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 6: return 4;
    case 7: return 5;
    case 8: return 6;
    case 9: return 7;
    default: return 8;
  }
}

// Version 111 and older kept the frame rate implied by the frame count.
void ConvertOldTime() {
  ProjectTime& t = gProjectTime;
  // An empty range has no rate to derive and would divide by zero in the last branch, so it gets
  // 300 frames at 30 per second.
  if (t.endTime == t.startTime) {
    t.frameCount = 300;
    t.framesPerSecond = 30;
    t.endTime = Time_FrameToTime(300);
  } else if (t.frameCount == 1) {
    // A count of 1 would give a rate of 0 by the formula below, so 30 is assumed and the count is
    // worked out again.
    t.framesPerSecond = 30;
    t.frameCount = Time_FrameCount();
  } else {
    // Both end frames are counted, so there is one interval fewer than frames: 301 frames over 10
    // seconds give 30.
    t.framesPerSecond = (double(t.frameCount) - 1) / (t.endTime - t.startTime);
  }
  t.timecodeRate = t.framesPerSecond;
  Time_RestoreFrameRatePreset(0);
}

// The order of the steps matters because several bits are both tested and rewritten. Bit 9 is
// tested for fields before a later step sets it, bit 20 is tested before it is cleared, and bit 22
// decides layoutMode before it is set. The version tests overlap: a version 100 file meets all of
// them but the first.
void ConvertOlderVersions(ImageOutputSpec& r, std::int16_t version) {
  std::uint32_t& flg0 = r.outputFlags;
  if (version <= 3 && (flg0 & Bit(12))) r.renderOption1 = 3;
  // Has to precede the fields step, which rescales the count and rates set here.
  if (version <= 111) ConvertOldTime();
  if (version <= 114) {
    ProjectTime& t = gProjectTime;
    const bool fields = flg0 & Bit(9);
    t.fields = t.timecodeFlag = fields ? 1 : 0;
    if (fields) {
      t.frameCount *= 2;
      t.framesPerSecond /= 2;
      t.timecodeRate /= 2;
    }
  }
  if (version <= 201 && (flg0 & Bit(20))) r.outputFlags2 |= Bit(0);
  if (version <= 203 && r.blurSubFrames > 1) r.outputFlags2 |= Bit(2);
  if (version <= 2803) r.qualityLevel = RenumberedOutputSelector(r.qualityLevel);
  if (version < 280) flg0 |= Bit(24);
  if (version < 2801) r.layoutMode = (flg0 & Bit(22)) ? 1 : 0;
  if (version < 2804) flg0 &= ~Bit(4);
  if (version < 2811) flg0 |= Bit(3);
  // This and the minimum of 2 below apply to every version, so bits 13 and 20 never come out of a
  // read.
  flg0 &= ~(Bit(13) | Bit(20));
  if (r.renderOption2 < 2) r.renderOption2 = 2;
  if (version < 2810) flg0 |= Bit(8) | Bit(15) | Bit(16) | Bit(17) | Bit(18) | Bit(21) | Bit(22);
  // Step 13 (the render fog's first word, 2750 and older) belongs to the
  // effect settings, which no reader of this program keeps yet.
  if (version < 3004) flg0 |= Bit(9) | Bit(10) | Bit(11);
  if (version < 4500) flg0 |= Bit(12);
  // In these files a level pair of 255 with 0 or 128 selects a depth format. The format is taken
  // from level2 before both levels are reset: 255 and 128 become kOutputDepth2 with levels 0 and
  // 255.
  if (version <= 3013 && r.level1 == 255 && (r.level2 == 0 || r.level2 == 128)) {
    r.formatCode = r.level2 == 0 ? kOutputDepth : kOutputDepth2;
    r.level1 = 0;
    r.level2 = 255;
  }
}

}  // namespace

void WriteRenderSettings(Strm_Stream& s, const ImageOutputSpec& r, Atlas::FourCC formType) {
  FormScope form(s, formType);
  WriteString(s, "name", r.name);
  // Holds the same text as 'name', and the reader prefers it. Its length depends on the text, so
  // it uses a scope instead of a header with a fixed size.
  if (NameNeedsWideForm(r.name)) {
    ChunkScope unom(s, MakeFourCC("unom"));
    Atlas::Strm_WriteWideString(s, r.name);
    unom.Complete();
  }
  WritePair32(s, "isze", r.width, r.height);
  WritePair32(s, "ioff", r.shiftX, r.shiftY);
  // Four doubles in the order left, right, top, bottom, which the reader repeats.
  ChunkWriteHeader(s, MakeFourCC("mate"), 32);
  for (double v : {r.regionLeft, r.regionRight, r.regionTop, r.regionBottom}) Atlas::Strm_WriteDouble(s, v);
  WriteFloat(s, "pxat", r.pixelAspect);
  WriteFloat(s, "gama", r.viewFactor);
  U32(s, "flg0", r.outputFlags);
  U32(s, "flgb", r.outputFlags2);
  U32(s, "flvr", r.layoutMode);
  U32(s, "volo", r.objectRows);
  Dbl(s, "vooi", r.tiltStart);
  Dbl(s, "voox", r.tiltEnd);
  U32(s, "vola", r.objectColumns);
  Dbl(s, "voai", r.panStart);
  Dbl(s, "voax", r.panEnd);
  U32(s, "istt", r.stripCount);
  U16(s, "alse", r.renderOption1);
  U16(s, "lvaa", r.renderOption2);
  U16(s, "lvsp", r.renderOption3);
  U16(s, "admi", r.level1);
  U16(s, "admx", r.level2);
  Dbl(s, "lnth", r.frameOption);
  U32(s, "rtrl", r.recursionLimit);
  Dbl(s, "blth", r.blurTiming1);
  WriteFloat(s, "shut", r.shutter);
  WriteFloat(s, "shus", r.blurTiming3);
  U16(s, "blns", r.blurSamples);
  U32(s, "blfr", r.blurSubFrames);
  U16(s, "engn", r.compressorMode);
  U16(s, "rout", r.qualityLevel);
  U16(s, "rfor", r.formatCode);
  U16(s, "rshd", r.mapQuality);
  U16(s, "rprj", r.auxValue2);
  U16(s, "lens", r.filmFormat);
  ChunkWriteHeader(s, MakeFourCC("flms"), 8);
  Atlas::Strm_WriteFloat(s, float(r.filmWidth));
  Atlas::Strm_WriteFloat(s, float(r.filmHeight));
  U32(s, "flmu", std::int32_t(r.filmFormatValue));
  U16(s, "lsel", r.resolutionPreset);
  U16(s, "drft", r.sizeReduction);
  // Without an owner, 'nete' and 'netn' are still written, as 0 and an empty name; only the layer
  // sets are left out.
  RenderSettingsOwnerServices* owner = RenderSettingsOwner::Get();
  U32(s, "nete", owner && owner->NetworkRendering() ? 1 : 0);
  FWStr<255> network;
  if (owner) owner->NetworkName(network);
  WriteString(s, "netn", network);
  WriteString(s, "pvnm", r.secondName);
  if (owner) owner->WriteLayerSets(s);
  form.Complete();
}

void ReadRenderSettings(Strm_Stream& s, ImageOutputSpec& spec, VideoImage::Vid_FileLocator* background,
                        std::uint32_t size, std::int16_t version) {
  RenderSettingsOwnerServices* owner = RenderSettingsOwner::Get();
  // Starts from the caller's values, so a setting whose chunk is absent keeps them.
  ImageOutputSpec r = spec;
  bool network = owner && owner->NetworkRendering();
  FWStr<255> networkName;
  if (owner) owner->NetworkName(networkName);
  // ReadLayerSets hands back the work of applying the sets, held here until the whole form has
  // been read and converted.
  std::function<void()> layers;
  bool wideName = false;
  // ConvertOlderVersions changes gProjectTime in place; this copy and the preset let the handler
  // undo that.
  const ProjectTime keptTime = gProjectTime;
  const std::int32_t keptPreset = Time_FrameRatePreset();
  // Tells ChunkReadReal how 'lnth' and 'blth' are stored: true for version 209, false for 210.
  const bool oldReals = version < 210;
  try {
    WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
      if (c.IsForm()) {
        // A 'layr' form is passed over when there is no owner, and 'bimg' when the background is
        // null, as it is for the registered reader.
        if (c.formType == MakeFourCC("layr") && owner) layers = owner->ReadLayerSets(b, c.size);
        else if (c.formType == MakeFourCC("bimg") && background)
          ReadLegacyBackgroundImage(b, *background, nullptr, nullptr, nullptr, c.size);
        return;
      }
      switch (c.id) {
        case MakeFourCC("name"):
          // Once a wide name has been accepted the narrow one may not replace it, so the order of
          // the two chunks does not matter.
          if (!wideName) Atlas::Strm_ReadPString(b, r.name, kStringField, kStringField);
          return;
        // The read stands to the left of the or, so it runs even if a wide name was accepted
        // earlier, and a failed read does not clear the flag.
        case MakeFourCC("unom"): wideName = Atlas::Strm_ReadWideString(b, r.name, 255) || wideName; return;
        case MakeFourCC("isze"):
          r.width = Read32(b);
          r.height = Read32(b);
          return;
        case MakeFourCC("ioff"):
          r.shiftX = Read32(b);
          r.shiftY = Read32(b);
          return;
        case MakeFourCC("mate"):
          for (double* v : {&r.regionLeft, &r.regionRight, &r.regionTop, &r.regionBottom})
            *v = Atlas::Strm_ReadDouble(b);
          return;
        case MakeFourCC("pxat"): r.pixelAspect = Atlas::Strm_ReadFloat(b); return;
        case MakeFourCC("gama"): r.viewFactor = Atlas::Strm_ReadFloat(b); return;
        case MakeFourCC("flg0"): r.outputFlags = Atlas::Strm_Read32(b); return;
        case MakeFourCC("flgb"): r.outputFlags2 = Atlas::Strm_Read32(b); return;
        case MakeFourCC("flvr"): r.layoutMode = Read32(b); return;
        case MakeFourCC("volo"): r.objectRows = Read32(b); return;
        case MakeFourCC("vooi"): r.tiltStart = Atlas::Strm_ReadDouble(b); return;
        case MakeFourCC("voox"): r.tiltEnd = Atlas::Strm_ReadDouble(b); return;
        case MakeFourCC("vola"): r.objectColumns = Read32(b); return;
        case MakeFourCC("voai"): r.panStart = Atlas::Strm_ReadDouble(b); return;
        case MakeFourCC("voax"): r.panEnd = Atlas::Strm_ReadDouble(b); return;
        case MakeFourCC("istt"): r.stripCount = Read32(b); return;
        case MakeFourCC("alse"): r.renderOption1 = Read16(b); return;
        case MakeFourCC("lvaa"): r.renderOption2 = Read16(b); return;
        case MakeFourCC("lvsp"): r.renderOption3 = Read16(b); return;
        case MakeFourCC("admi"): r.level1 = Read16(b); return;
        case MakeFourCC("admx"): r.level2 = Read16(b); return;
        case MakeFourCC("lnth"): r.frameOption = ChunkReadReal(b, oldReals); return;
        // Fills the same field as 'lnth' from a 16-bit whole number; if a file has both, the later
        // one wins.
        case MakeFourCC("lnet"): r.frameOption = Read16(b); return;
        case MakeFourCC("rtrl"): r.recursionLimit = Read32(b); return;
        case MakeFourCC("blth"): r.blurTiming1 = ChunkReadReal(b, oldReals); return;
        case MakeFourCC("shut"): r.shutter = Atlas::Strm_ReadFloat(b); return;
        case MakeFourCC("shus"): r.blurTiming3 = Atlas::Strm_ReadFloat(b); return;
        case MakeFourCC("blns"): r.blurSamples = Read16(b); return;
        case MakeFourCC("blfr"): r.blurSubFrames = Read32(b); return;
        case MakeFourCC("blmd"): {
          // Translates a single mode into the word 'flgb' also fills, replacing all of it: 0
          // clears it, 1 sets bit 0 and any other value sets bit 1.
          const std::int16_t mode = Read16(b);
          r.outputFlags2 = mode == 0 ? 0 : mode == 1 ? Bit(0) : Bit(1);
          return;
        }
        case MakeFourCC("engn"): r.compressorMode = Read16(b); return;
        case MakeFourCC("rout"): r.qualityLevel = Read16(b); return;
        case MakeFourCC("rfor"): r.formatCode = Read16(b); return;
        case MakeFourCC("rshd"): r.mapQuality = Read16(b); return;
        case MakeFourCC("rprj"): r.auxValue2 = Read16(b); return;
        case MakeFourCC("lens"): r.filmFormat = Read16(b); return;
        case MakeFourCC("flms"):
          r.filmWidth = Atlas::Strm_ReadFloat(b);
          r.filmHeight = Atlas::Strm_ReadFloat(b);
          return;
        // Written as 32 bits, but only the low 16 are kept and taken as signed, so 0xFFFFFFFF
        // gives -1.
        case MakeFourCC("flmu"): r.filmFormatValue = std::int16_t(Atlas::Strm_Read32(b) & 0xFFFFu); return;
        case MakeFourCC("lsel"): r.resolutionPreset = Read16(b); return;
        case MakeFourCC("drft"): r.sizeReduction = Read16(b); return;
        case MakeFourCC("nete"): network = Atlas::Strm_Read32(b) == 1; return;
        case MakeFourCC("netn"): Atlas::Strm_ReadPString(b, networkName, kStringField, kStringField); return;
        case MakeFourCC("pvnm"): Atlas::Strm_ReadPString(b, r.secondName, kStringField, kStringField); return;
        default:
          // The old effect colours and fog ('ambc', 'colr', 'fogc', 'fogd',
          // 'fogm', 'rfog', 'rfgm') have no keeper yet and are skipped.
          ReadOldTimeChunk(b, c.id, c.size, version);
          return;
      }
    });
    // Waits for the end of the walk because it combines values from different chunks, such as both
    // levels and the format. It stays inside the try because it can change the project time.
    ConvertOlderVersions(r, version);
  } catch (...) {
    gProjectTime = keptTime;
    Time_RestoreFrameRatePreset(keptPreset);
    throw;
  }
  // Reached only when reading and converting both succeeded, so a throw there leaves the caller's
  // spec and the owner's network settings as they were.
  spec = r;
  if (owner) owner->SetNetworkSettings(network, networkName);
  // Empty when no 'layr' form was read, and calling an empty std::function would throw.
  if (layers) layers();
}

void RenderSettingsChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("rndr"),
      [](Strm_Stream& s) {
        ImageOutputSpec spec;
        GetDefaultImageOutputSpec(&spec);
        WriteRenderSettings(s, spec, MakeFourCC("rndr"));
      },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ImageOutputSpec spec;
        // The current default seeds the read, so chunks missing from the file keep the program's
        // values. A throw leaves before the default is set again, so a partial read does not reach
        // it.
        GetDefaultImageOutputSpec(&spec);
        ReadRenderSettings(s, spec, nullptr, size, context.version);
        SetDefaultImageOutputSpec(spec);
      });
}
