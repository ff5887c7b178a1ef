/*
 * Saves the program's settings as chunks and puts such chunks back into force. Writing starts from
 * Gathered(), a snapshot that lays the live field chart, the label names and the owners' values
 * over the program-wide record. Reading starts from the same snapshot and collects into a
 * ReadPreferences what the body holds. Nothing is applied until the whole body has parsed, so a
 * setting without a chunk is applied as it was. The project version decides the layouts that
 * differ by age: reals, chart colours and label counts. The record itself answers the views' grid
 * queries.
 */
#include "animator/files/project_preferences.h"

#include <cstring>
#include <optional>
#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/grid_display_services.h"
#include "animator/files/grid_snap_services.h"
#include "animator/files/project_forms.h"
#include "base/field_chart.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"
#include "base/platform_text.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr FourCC kFormPreferences = MakeFourCC("prfs");
// The position in this table is the index into viewColours for writing and reading alike, so
// entries cannot be reordered without moving the colours. The first two are also special by
// position: ReadColour() strips their alpha.
constexpr FourCC kColourIds[kProjectViewColours] = {
    MakeFourCC("excl"), MakeFourCC("vtcl"), MakeFourCC("bgcl"), MakeFourCC("fgcl"), MakeFourCC("rfcl"),
    MakeFourCC("brcl"), MakeFourCC("frcl"), MakeFourCC("cpcl"), MakeFourCC("kpcl"), MakeFourCC("krcl"),
    MakeFourCC("kkcl"), MakeFourCC("khcl"), MakeFourCC("fpcl")};
constexpr std::int32_t kDisplayVersion = 3;
constexpr std::uint32_t kLabelField = 32;
// Label chunks store the last index, not the count; LabelCount() adds the one back.
constexpr std::uint32_t kLastLabel = kLabelCount - 1;
constexpr std::int16_t kFirstCountedLabels = 4000;  // 'labn' carries its count from this version
constexpr std::int16_t kFirstFiveChartColours = 111;
constexpr std::int16_t kFirstDoubleReals = 210;
constexpr std::int32_t kFolderOfOldOutput = 1005;
constexpr std::int16_t kMostDecimals = 12;  // as the preferences offer

// The field chart's bits the project keeps, by chunk, in writing order.
struct ChartBit {
  FourCC id;
  int bit;
};
// ChartWord(), ApplyChart(), WriteChart() and ReadPreferenceFlags() all loop over this table, so
// an option added here is gathered, applied, saved and read. kFieldChartOff is not in it, and each
// of the four handles it by a line of its own.
constexpr ChartBit kChartBits[] = {{MakeFourCC("grid"), kFieldChartGrid},
                                   {MakeFourCC("tvsf"), kFieldChartInnerSafe},
                                   {MakeFourCC("acsf"), kFieldChartOuterSafe},
                                   {MakeFourCC("crss"), kFieldChartCross},
                                   {MakeFourCC("htch"), kFieldChartDiagonals}};

void Write16(Strm_Stream& s, FourCC id, std::int32_t v) {
  ChunkWriteHeader(s, id, 2);
  Atlas::Strm_Write16(s, std::uint16_t(v));
}
void Write32(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}
// Three values make a 24-byte chunk. Reals go out as doubles whatever version the project was read
// from.
void WriteReals(Strm_Stream& s, FourCC id, const double* v, int n) {
  ChunkWriteHeader(s, id, std::uint32_t(8 * n));
  for (int i = 0; i < n; ++i) Atlas::Strm_WriteDouble(s, v[i]);
}
void WriteFlagByte(Strm_Stream& s, FourCC id, bool on) {
  ChunkWriteHeader(s, id, 1);
  Atlas::Strm_Write8(s, on ? 1 : 0);
}

// In UTF-8 every byte of a non-ASCII character is 0x80 or above, so one such byte is enough to
// call for the 'labu' chunk. The loop variable is unsigned because a signed char would not reach
// 0x80.
bool HoldsWideCharacter(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return true;
  return false;
}

// Builds the word from the live chart, each option at its own bit number; bits outside the table
// and kFieldChartOff are zero. The mask with 1 keeps an option's value from spilling into its
// neighbours.
std::uint32_t ChartWord() {
  std::uint32_t word = 0;
  for (const ChartBit& b : kChartBits) word |= (FieldChart_GetOption(b.bit) & 1u) << b.bit;
  word |= (FieldChart_GetOption(kFieldChartOff) & 1u) << kFieldChartOff;
  return word;
}

// The field chart lives in the base library: the project sets and reads it
// directly.
void GatherChart(ProjectPreferences& p) {
  p.chartOptions = ChartWord();
  p.chartDivisions = FieldChart_Divisions();
  for (int i = 0; i < kProjectChartColours; ++i) {
    const Atlas::ColorARGB c = FieldChart_StoredColor(i);
    // Packs as 0xAARRGGBB: alpha FF, red 12, green 34 and blue 56 give 0xFF123456. ApplyChart()
    // takes the bytes apart in the same order.
    p.chartColours[std::size_t(i)] =
        std::uint32_t(c.alpha) << 24 | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
  }
}

void ApplyChart(const ProjectPreferences& p) {
  for (const ChartBit& b : kChartBits) FieldChart_SetOption(b.bit, (p.chartOptions >> b.bit) & 1u);
  FieldChart_SetOption(kFieldChartOff, (p.chartOptions >> kFieldChartOff) & 1u);
  FieldChart_SetDivisions(p.chartDivisions);
  for (int i = 0; i < kProjectChartColours; ++i) {
    const std::uint32_t c = p.chartColours[std::size_t(i)];
    FieldChart_SetColor(i, Atlas::ColorARGB{std::uint8_t(c >> 24), std::uint8_t(c >> 16), std::uint8_t(c >> 8),
                                            std::uint8_t(c)});
  }
}

void GatherLabels(ProjectPreferences& p) {
  for (int n = 0; n < kLabelCount; ++n) {
    FWDynamicString name;
    Label_GetName(n, name);
    p.labelNames[std::size_t(n)] = name.CString();
  }
}

// The record with every owner's present values.
ProjectPreferences Gathered() {
  // Works on a copy, so gathering does not alter the program-wide record. The owners come last and
  // find the chart and labels already filled in; with no owners installed, their settings stay as
  // the record holds them.
  ProjectPreferences p = ProjectPreferences_Current();
  GatherChart(p);
  GatherLabels(p);
  if (ProjectPreferenceServices* owners = ProjectPreferenceOwners::Get()) owners->GatherPreferences(p);
  return p;
}

void WriteDisplayOptions(Strm_Stream& s, const ProjectPreferences& p) {
  FormScope form(s, MakeFourCC("dopt"));
  // Thirty-two bytes are eight words: the version, two values and five switches. The size is a
  // literal, so a new switch must change it together with the version and ReadDisplayOptions().
  ChunkWriteHeader(s, MakeFourCC("dspw"), 32);
  Atlas::Strm_Write32(s, kDisplayVersion);
  for (std::int32_t v : p.displayValues) Atlas::Strm_Write32(s, std::uint32_t(v));
  for (bool on : p.displaySwitches) Atlas::Strm_Write32(s, on ? 1 : 0);
  ChunkWriteHeader(s, MakeFourCC("zclp"), 4);
  Atlas::Strm_WriteFloat(s, float(p.viewMinimum));
  for (int i = 0; i < kProjectViewColours; ++i) Write32(s, kColourIds[i], p.viewColours[std::size_t(i)]);
  form.Complete();
}

void WriteGrid(Strm_Stream& s, FourCC type, const ProjectGrid& g, bool full) {
  FormScope form(s, type);
  WriteFlagByte(s, MakeFourCC("gena"), g.enabled);
  WriteReals(s, MakeFourCC("goff"), g.offset, 3);
  WriteReals(s, MakeFourCC("gscl"), g.scale, 3);
  if (full) {
    // Has to follow 'gscl': the reader derives a major scale from 'gscl' and would overwrite one
    // read earlier.
    WriteReals(s, MakeFourCC("gscM"), g.majorScale, 3);
    WriteReals(s, MakeFourCC("cscl"), &g.extent, 1);
    Write16(s, MakeFourCC("gres"), g.lines);
    ChunkWriteHeader(s, MakeFourCC("gclr"), 16);
    Atlas::Strm_Write32(s, 1);
    for (std::uint32_t c : g.colours) Atlas::Strm_Write32(s, c);
  }
  form.Complete();
}

void WriteChart(Strm_Stream& s, const ProjectPreferences& p) {
  FormScope form(s, MakeFourCC("fcht"));
  Write16(s, MakeFourCC("dsab"), (p.chartOptions >> kFieldChartOff) & 1u);
  Write16(s, MakeFourCC("type"), p.chartDivisions);
  for (const ChartBit& b : kChartBits) Write16(s, b.id, (p.chartOptions >> b.bit) & 1u);
  ChunkWriteHeader(s, MakeFourCC("colr"), 4 * kProjectChartColours);
  for (std::uint32_t c : p.chartColours) Atlas::Strm_Write32(s, c);
  form.Complete();
}

void WriteUnits(Strm_Stream& s, const ProjectPreferences& p) {
  FormScope form(s, MakeFourCC("unit"));
  Write16(s, MakeFourCC("type"), p.unitType);
  WriteReals(s, MakeFourCC("scle"), &p.unitScale, 1);
  Write16(s, MakeFourCC("dcml"), p.decimals);
  form.Complete();
}

void WritePreview(Strm_Stream& s, const ProjectPreferences& p) {
  FormScope form(s, MakeFourCC("prvw"));
  Write16(s, MakeFourCC("outp"), p.previewOutput);
  Write16(s, MakeFourCC("outd"), p.previewDetail);
  Write32(s, MakeFourCC("engi"), std::uint32_t(p.previewEngine));
  Write16(s, MakeFourCC("bgrn"), p.previewBackground);
  Write32(s, MakeFourCC("visi"), p.previewVisible);
  Write32(s, MakeFourCC("blur"), std::uint32_t(p.previewBlur));
  Write32(s, MakeFourCC("tbrr"), std::uint32_t(p.previewBorder));
  form.Complete();
}

void WriteFolder(Strm_Stream& s, FourCC type, const ProjectOutputFolder& f) {
  FormScope form(s, type);
  Write16(s, MakeFourCC("mode"), f.mode);
  ChunkScope folder(s, MakeFourCC("fldr"));
  Atlas::FS_WriteLocator(s, f.folder);
  folder.Complete();
  form.Complete();
}

// Every label gets a 32-byte field in 'labn'. If any name has a non-ASCII byte, 'labu' repeats all
// the names, the plain ones too, and comes second so that on reading its names replace the narrow
// ones.
void WriteLabels(Strm_Stream& s, const ProjectPreferences& p) {
  ChunkScope names(s, MakeFourCC("labn"));
  Atlas::Strm_Write32(s, kLastLabel);
  bool wide = false;
  for (const std::string& name : p.labelNames) {
    Atlas::Strm_WritePString(s, FWDynamicString(name.c_str()), kLabelField);
    wide = wide || HoldsWideCharacter(name);
  }
  names.Complete();
  if (!wide) return;
  ChunkScope unicode(s, MakeFourCC("labu"));
  Atlas::Strm_Write32(s, kLastLabel);
  for (const std::string& name : p.labelNames) Atlas::Strm_WriteWideString(s, FWDynamicString(name.c_str()));
  unicode.Complete();
}

// ---- Reading ----------------------------------------------------------------

// What a 'prfs' body gives, collected before anything is applied.
struct ReadPreferences {
  ProjectPreferences p;
  bool keepColours = false;
  std::int16_t version = 0;
  // An empty optional means the body gave no name and the label keeps its own; an empty string
  // inside it was read from the file and is set.
  std::array<std::optional<std::string>, kLabelCount> labels;
  std::optional<std::vector<std::uint8_t>> markers;  // the 'kmrk' payload
};

bool OldReals(const ReadPreferences& r) { return r.version < kFirstDoubleReals; }

void ReadReals(Strm_Stream& b, const ReadPreferences& r, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = ChunkReadReal(b, OldReals(r));
}

// With keepColours set the bytes are left unread, as for an unknown id, and the present colour
// stands. Otherwise entries 0 and 1 lose their top byte: 0xFF8CA0CC is stored as 0x008CA0CC.
void ReadColour(Strm_Stream& b, ReadPreferences& r, int index) {
  if (r.keepColours) return;
  std::uint32_t c = Atlas::Strm_Read32(b);
  // The two element colours keep no alpha.
  if (index < 2) c &= 0x00FFFFFFu;
  r.p.viewColours[std::size_t(index)] = c;
}

int ColourIndex(FourCC id) {
  for (int i = 0; i < kProjectViewColours; ++i)
    if (kColourIds[i] == id) return i;
  return -1;
}

void ReadDisplayOptions(Strm_Stream& s, std::uint32_t size, ReadPreferences& r) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    ProjectPreferences& p = r.p;
    // Each switch takes a whole word and is on only for exactly 1. The call also advances the
    // stream, so the order of the calls is the layout of the file.
    auto flag = [&] { return Atlas::Strm_Read32(b) == 1; };
    if (c.id == MakeFourCC("dspw")) {
      const std::uint32_t version = Atlas::Strm_Read32(b);
      p.displayValues[0] = std::int32_t(Atlas::Strm_Read32(b));
      p.displayValues[1] = std::int32_t(Atlas::Strm_Read32(b));
      p.displaySwitches[0] = flag();
      p.displaySwitches[1] = flag();
      // Version 2 holds four switches: its last two go to entries 2 and 4, and entry 3 keeps its
      // present value. Version 3 holds all five. For any other version only the first two switches
      // are taken.
      if (version == 2) {
        p.displaySwitches[2] = flag();
        p.displaySwitches[4] = flag();
      } else if (version == 3) {
        for (int i = 2; i < 5; ++i) p.displaySwitches[i] = flag();
      }
    } else if (c.id == MakeFourCC("dspv")) {
      p.displaySwitches[0] = flag();
      p.displayValues[0] = std::int32_t(Atlas::Strm_Read32(b));
    } else if (c.id == MakeFourCC("zclp")) {
      p.viewMinimum = Atlas::Strm_ReadFloat(b);
    } else if (const int index = ColourIndex(c.id); index >= 0) {
      ReadColour(b, r, index);
    }
  });
}

void ReadGrid(Strm_Stream& s, std::uint32_t size, ReadPreferences& r, ProjectGrid& g) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    switch (c.id) {
      case MakeFourCC("gena"): g.enabled = ChunkReadFlag(b, int(c.size)); return;
      case MakeFourCC("goff"): ReadReals(b, r, g.offset, 3); return;
      case MakeFourCC("gscl"):
        // A step of 20 gives a major scale of 100 here; a 'gscM' chunk that comes later replaces
        // it.
        ReadReals(b, r, g.scale, 3);
        // Files without a major scale take five grid steps.
        for (int i = 0; i < 3; ++i) g.majorScale[i] = 5 * g.scale[i];
        return;
      case MakeFourCC("gscM"): ReadReals(b, r, g.majorScale, 3); return;
      case MakeFourCC("cscl"): ReadReals(b, r, &g.extent, 1); return;
      case MakeFourCC("gres"): g.lines = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("gclr"):
        Atlas::Strm_Read32(b);
        for (std::uint32_t& colour : g.colours) colour = Atlas::Strm_Read32(b);
        return;
      default: return;
    }
  });
}

// Reads the 'fcht' form. Options are changed bit by bit in the gathered word, so one without a
// chunk keeps its present state, while a stored value other than 1 switches its option off.
void ReadPreferenceFlags(Strm_Stream& s, std::uint32_t size, ReadPreferences& r) {
  ProjectPreferences& p = r.p;
  auto setBit = [&](int bit, bool on) { p.chartOptions = on ? p.chartOptions | 1u << bit : p.chartOptions & ~(1u << bit); };
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("dsab")) return setBit(kFieldChartOff, Atlas::Strm_Read16(b) == 1);
    if (c.id == MakeFourCC("type")) {
      p.chartDivisions = Atlas::Strm_Read16(b);
      return;
    }
    if (c.id == MakeFourCC("colr")) {
      // From version 111 on all the colours are stored. An older chunk is read for one colour
      // only, which is then copied to the other four.
      p.chartColours[0] = Atlas::Strm_Read32(b);
      for (int i = 1; i < kProjectChartColours; ++i)
        p.chartColours[std::size_t(i)] = r.version >= kFirstFiveChartColours ? Atlas::Strm_Read32(b) : p.chartColours[0];
      return;
    }
    for (const ChartBit& bit : kChartBits)
      if (c.id == bit.id) return setBit(bit.bit, Atlas::Strm_Read16(b) == 1);
  });
}

void ReadUnits(Strm_Stream& s, std::uint32_t size, ReadPreferences& r) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("dcml")) {
      // A count no number field shows keeps the present one.
      const auto decimals = std::int16_t(Atlas::Strm_Read16(b));
      // 12 is taken, 13 is not. The signed cast turns 0xFFFF into -1, which the lower bound turns
      // away.
      if (decimals >= 0 && decimals <= kMostDecimals) r.p.decimals = decimals;
    }
    // The unit and its scale are no longer chosen by the project.
    r.p.unitType = 1;
    r.p.unitScale = 1.0;
  });
}

// Maps the four levels of 'detl' onto the values previewDetail uses: 3 becomes 7, for example.
// Other values pass through unchanged.
std::int16_t DetailOfOldLevel(std::int16_t level) {
  switch (level) {
    case 1: return 0;
    case 2: return 3;
    case 3: return 7;
    case 4: return 9;
    default: return level;
  }
}

void ReadPreview(Strm_Stream& s, std::uint32_t size, ReadPreferences& r) {
  ProjectPreferences& p = r.p;
  // Serves the chunks that carry a single switch, changing one bit of the visibility word. 'visi'
  // replaces the whole word, so where both kinds occur the later chunk in the file has the last
  // say.
  auto setVisible = [&](int bit, bool on) {
    p.previewVisible = on ? p.previewVisible | 1u << bit : p.previewVisible & ~(1u << bit);
  };
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    auto r16 = [&] { return std::int16_t(Atlas::Strm_Read16(b)); };
    auto r32 = [&] { return std::int32_t(Atlas::Strm_Read32(b)); };
    switch (c.id) {
      case MakeFourCC("outp"): p.previewOutput = r16(); return;
      case MakeFourCC("outd"): p.previewDetail = r16(); return;
      case MakeFourCC("bgrn"): p.previewBackground = r16(); return;
      case MakeFourCC("engi"): p.previewEngine = r32(); return;
      case MakeFourCC("blur"): p.previewBlur = r32(); return;
      case MakeFourCC("tbrr"): p.previewBorder = r32(); return;
      case MakeFourCC("visi"): p.previewVisible = std::uint32_t(r32()); return;
      case MakeFourCC("detl"): p.previewDetail = DetailOfOldLevel(r16()); return;
      case MakeFourCC("effc"): setVisible(3, r16() == 1); return;
      case MakeFourCC("path"): setVisible(31, r16() == 1); return;
      default: return;
    }
  });
}

// The number in 'vlid' or 'drid' is not looked up: any nonzero value selects the same folder, and
// zero keeps the present one.
void ReadFolderSetting(Strm_Stream& s, std::uint32_t size, ProjectOutputFolder& f) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.id == MakeFourCC("mode")) {
      f.mode = std::int16_t(Atlas::Strm_Read16(b));
    } else if (c.id == MakeFourCC("fldr")) {
      Atlas::FS_ReadLocator(b, f.folder);
    } else if (c.id == MakeFourCC("vlid") || c.id == MakeFourCC("drid")) {
      // A volume or folder number of old files: the program's own folder.
      if (Atlas::Strm_Read32(b) != 0) Atlas::FS_ResolveFolder(kFolderOfOldOutput, f.folder);
    }
  });
}

// The number of names a label chunk holds, proved against its bytes; none
// when its count word marks it empty.  Each name takes at least minimum
// bytes.
std::optional<std::uint64_t> LabelCount(Strm_Stream& b, std::uint32_t size, std::uint32_t minimum, bool counted) {
  // Counted in 64 bits so that the product below cannot wrap: a word of 0x08000000 with 32-byte
  // names needs 0x100000020 bytes, which 32 bits would cut down to 32.
  std::uint64_t count = kLabelCount / 2;  // older files: ten names, no count
  std::uint32_t left = size;
  if (counted) {
    const std::uint32_t word = Atlas::Strm_Read32(b);
    if (word & 0x8000u) return std::nullopt;
    // A word of 19 means 20 names, which as 32-byte fields need 640 bytes after the word.
    count = std::uint64_t(word) + 1;
    left -= 4;
  }
  if (count * minimum > left) throw Atlas::Strm_FormatErrorX();
  return count;
}

void ReadLabelNames(Strm_Stream& b, std::uint32_t size, ReadPreferences& r) {
  // Before version 4000 the chunk is taken as half the labels without a count. The other labels
  // then get no entry and keep their names.
  const std::optional<std::uint64_t> count =
      LabelCount(b, size, kLabelField, r.version >= kFirstCountedLabels);
  if (!count) return;
  for (std::uint64_t n = 0; n < *count; ++n) {
    FWDynamicString name;
    Atlas::Strm_ReadPString(b, name, kLabelField, kLabelField);
    // A field of another program, or cut by its length byte, may hold bytes of
    // no UTF-8.
    if (n < std::uint64_t(kLabelCount))
      r.labels[std::size_t(n)] = FWWholeUtf8(std::string_view(name.Data(), name.Length()), kLabelField - 1);
  }
}

void ReadWideLabelNames(Strm_Stream& b, std::uint32_t size, ReadPreferences& r) {
  // A wide name takes its two words at least.
  const std::optional<std::uint64_t> count = LabelCount(b, size, 8, true);
  if (!count) return;
  for (std::uint64_t n = 0; n < *count; ++n) {
    FWDynamicString name;
    // The read stands first in the condition so that names past kLabelCount are still consumed,
    // then dropped. When it returns false, the name 'labn' gave for that label, if any, stands.
    if (Atlas::Strm_ReadWideString(b, name, kLabelField - 1) && n < std::uint64_t(kLabelCount))
      r.labels[std::size_t(n)] = name.CString();
  }
}

// Sends each chunk to its reader. All of them write into r alone, which is what lets a format
// error leave the program's settings untouched. Unknown forms and chunks are passed over.
void ReadBody(Strm_Stream& s, std::uint32_t size, ReadPreferences& r) {
  ProjectPreferences& p = r.p;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      switch (c.formType) {
        case MakeFourCC("dopt"): return ReadDisplayOptions(b, c.size, r);
        case MakeFourCC("grdd"): return ReadGrid(b, c.size, r, p.gridA);
        case MakeFourCC("grdl"): return ReadGrid(b, c.size, r, p.gridB);
        case MakeFourCC("fcht"): return ReadPreferenceFlags(b, c.size, r);
        case MakeFourCC("unit"): return ReadUnits(b, c.size, r);
        case MakeFourCC("prvw"): return ReadPreview(b, c.size, r);
        case MakeFourCC("rdvw"): return ReadFolderSetting(b, c.size, p.folderA);
        case MakeFourCC("rsvw"): return ReadFolderSetting(b, c.size, p.folderB);
        default: return;
      }
    }
    switch (c.id) {
      case MakeFourCC("memo"): p.memo = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("modm"): p.modelMode = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("tviw"): p.timeDisplayMode = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("wact"): p.activeWindow = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("kpcl"): return ReadColour(b, r, ColourIndex(c.id));
      case MakeFourCC("krcl"): return ReadColour(b, r, ColourIndex(c.id));
      case MakeFourCC("labn"): return ReadLabelNames(b, c.size, r);
      case MakeFourCC("labu"): return ReadWideLabelNames(b, c.size, r);
      case MakeFourCC("kmrk"): {
        // Kept whole until the rest has read: the walk proved the bytes.
        std::vector<std::uint8_t> payload(c.size);
        if (c.size) b.Read(payload.data(), c.size);
        // An empty chunk still sets markers, to an empty list. That differs from having no 'kmrk'
        // at all: ReadTimeMarkers() is then called with size 0.
        r.markers = std::move(payload);
        return;
      }
      default: return;
    }
  });
}

// The views' grid slots answer from the program's record.
class RecordGrids : public GridDisplayServices, public GridSnapServices {
 public:
  // The answer is built from the record at the time of the call, so a change to gridA shows at the
  // next query without any notice.
  GridDisplaySettings GetGridDisplaySettings() override {
    const ProjectGrid& g = ProjectPreferences_Current().gridA;
    GridDisplaySettings out;
    out.shown = g.enabled;
    std::memcpy(out.offset, g.offset, sizeof out.offset);
    std::memcpy(out.scale, g.scale, sizeof out.scale);
    std::memcpy(out.majorScale, g.majorScale, sizeof out.majorScale);
    out.extent = g.extent;
    out.lines = g.lines;
    for (int i = 0; i < 3; ++i) out.colours[i] = g.colours[i] & 0x00FFFFFFu;
    return out;
  }
  bool GridSnapEnabled() override { return ProjectPreferences_Current().gridB.enabled; }
  void GridSnapOrigin(double out[3]) override { std::memcpy(out, ProjectPreferences_Current().gridB.offset, 24); }
  void GridSnapSpacing(double out[3]) override { std::memcpy(out, ProjectPreferences_Current().gridB.scale, 24); }
};

}  // namespace

ProjectPreferences& ProjectPreferences_Current() {
  static ProjectPreferences current;
  return current;
}

void WriteProjectPreferences(Strm_Stream& s) {
  // Taken once, before the first chunk, so everything below but the markers comes from one
  // snapshot; the owners write the markers directly.
  const ProjectPreferences p = Gathered();
  WriteDisplayOptions(s, p);
  WriteGrid(s, MakeFourCC("grdd"), p.gridA, true);
  WriteGrid(s, MakeFourCC("grdl"), p.gridB, false);
  WriteChart(s, p);
  WriteUnits(s, p);
  WritePreview(s, p);
  WriteFolder(s, MakeFourCC("rdvw"), p.folderA);
  WriteFolder(s, MakeFourCC("rsvw"), p.folderB);
  Write32(s, MakeFourCC("memo"), std::uint32_t(p.memo));
  Write16(s, MakeFourCC("wact"), p.activeWindow);
  Write32(s, MakeFourCC("modm"), std::uint32_t(p.modelMode));
  Write32(s, MakeFourCC("tviw"), std::uint32_t(p.timeDisplayMode));
  WriteLabels(s, p);
  // Without owners the chunk is left out rather than written empty, because an empty one would
  // still be handed to ReadTimeMarkers() on loading, and that replaces every marker.
  if (ProjectPreferenceServices* owners = ProjectPreferenceOwners::Get()) {
    ChunkScope markers(s, MakeFourCC("kmrk"));
    owners->WriteTimeMarkers(s);
    markers.Complete();
  }
}

void ReadProjectPreferences(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ProjectPreferenceServices* owners = ProjectPreferenceOwners::Get();
  ReadPreferences r;
  r.p = Gathered();
  r.version = version;
  // Asked before the body is read, because ReadColour() acts on it as the colours go by. With no
  // owners the file's colours are taken.
  r.keepColours = owners && owners->KeepOwnColours();
  ReadBody(s, size, r);
  // The markers first: a damaged list raises before anything has changed.
  if (r.markers && owners) {
    Atlas::Strm_MemoryStream m(r.markers->data(), std::uint32_t(r.markers->size()));
    owners->ReadTimeMarkers(m, std::uint32_t(r.markers->size()));
  }
  // From here on the values go live: the record first, then the chart, the label table and the
  // owners, so an owner that looks at the record while applying finds the new values.
  ProjectPreferences_Current() = r.p;
  ApplyChart(r.p);
  for (int n = 0; n < kLabelCount; ++n)
    if (r.labels[std::size_t(n)]) Label_SetName(n, FWDynamicString(r.labels[std::size_t(n)]->c_str()));
  if (owners) owners->ApplyPreferences(r.p);
}

void ProjectPreferences_Install() {
  // Static, because both slots are given its address and use it after this function has returned.
  static RecordGrids grids;
  GridDisplay::Install(&grids);
  GridSnap::Install(&grids);
  ProjectForms_Register(
      kFormPreferences,
      [](Strm_Stream& s) {
        FormScope form(s, kFormPreferences);
        WriteProjectPreferences(s);
        form.Complete();
      },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        // A merge brings elements, not the workspace.
        if (!context.merge) ReadProjectPreferences(s, size, context.version);
      });
}
