#include "animator/shell/prefs_blocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/files/chunk_io.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"

namespace {

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

// ---- Fields ------------------------------------------------------------------

void W8(Strm_Stream& s, std::uint32_t v) { Atlas::Strm_Write8(s, std::uint8_t(v)); }
void W16(Strm_Stream& s, std::int32_t v) { Atlas::Strm_Write16(s, std::uint16_t(v)); }
void W32(Strm_Stream& s, std::int64_t v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }
void WFlag(Strm_Stream& s, bool v) { W8(s, v ? 1 : 0); }
void WD(Strm_Stream& s, double v) { Atlas::Strm_WriteDouble(s, v); }
void WF(Strm_Stream& s, double v) { Atlas::Strm_WriteFloat(s, float(v)); }
void WColor(Strm_Stream& s, const PrefsColor& c) {
  for (std::uint8_t b : {c.a, c.r, c.g, c.b}) W8(s, b);
}
void WVector(Strm_Stream& s, const PrefsVector& v) {
  for (double d : v) WD(s, d);
}

std::uint8_t R8(Strm_Stream& s) { return Atlas::Strm_Read8(s); }
std::int16_t R16(Strm_Stream& s) { return std::int16_t(Atlas::Strm_Read16(s)); }
std::uint16_t RU16(Strm_Stream& s) { return Atlas::Strm_Read16(s); }
std::int32_t R32(Strm_Stream& s) { return std::int32_t(Atlas::Strm_Read32(s)); }
std::uint32_t RU32(Strm_Stream& s) { return Atlas::Strm_Read32(s); }
double RD(Strm_Stream& s) { return Atlas::Strm_ReadDouble(s); }
double RF(Strm_Stream& s) { return double(Atlas::Strm_ReadFloat(s)); }
bool RFlag(Strm_Stream& s) { return R8(s) != 0; }
bool RFlagOne(Strm_Stream& s) { return R8(s) == 1; }
PrefsColor RColor(Strm_Stream& s) {
  PrefsColor c;
  c.a = R8(s);
  c.r = R8(s);
  c.g = R8(s);
  c.b = R8(s);
  return c;
}
PrefsVector RVector(Strm_Stream& s) {
  PrefsVector v;
  for (double& d : v) d = RD(s);
  return v;
}
void Skip(Strm_Stream& s, std::int32_t n) { Atlas::StreamSkip(s, n); }

// Into [low, high]; a value that is no number takes the low end.
template <class T>
T Held(T value, T low, T high) {
  if (!(value >= low)) return low;
  if (!(value <= high)) return high;
  return value;
}

// ---- Blocks ------------------------------------------------------------------
// Each reader decodes one version's layout into the record.  A body of
// another size than the layout is found by the caller (bytes left over, or
// the body running out), which then puts the block's old values back.

void WriteKeys(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsKeys& k = r.keys;
  WD(s, k.keyRealA);
  WD(s, k.keyRealB);
  WFlag(s, k.pathKeysShown);
  for (std::int32_t v : {k.keyInt1, k.keyInt2, k.keyInt3, k.keyInt4, k.keyCode, k.keyInt5, k.keyChoice1,
                         k.keyChoice2})
    W32(s, v);
  W32(s, k.keyOptionBits);
  W32(s, k.keyChoice3);
}

void ReadKeys(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsKeys& k = r.keys;
  if (version == 1) {
    Skip(s, 2);
    k.keyRealA = RD(s);
    k.keyRealB = RD(s);
    Skip(s, 1);
    for (std::int32_t* v : {&k.keyInt1, &k.keyInt2, &k.keyInt3, &k.keyInt4, &k.keyCode}) *v = R32(s);
    k.pathKeysShown = RFlag(s);
    k.keyInt5 = R32(s);
    k.keyChoice1 = R32(s);
    k.keyChoice2 = R32(s);
  } else {
    k.keyRealA = RD(s);
    k.keyRealB = RD(s);
    k.pathKeysShown = RFlag(s);
    for (std::int32_t* v : {&k.keyInt1, &k.keyInt2, &k.keyInt3, &k.keyInt4, &k.keyCode, &k.keyInt5, &k.keyChoice1,
                            &k.keyChoice2})
      *v = R32(s);
    if (version >= 3) k.keyOptionBits = RU32(s);
    if (version >= 4) k.keyChoice3 = R32(s);
  }
  k.keyInt5 = 0;
  k.keyRealA = Held(k.keyRealA, 0.0, 100.0);
  if (!std::isfinite(k.keyRealB) || k.keyRealB < 0) k.keyRealB = PrefsKeys{}.keyRealB;
}

void WriteHierarchy(Strm_Stream& s, const PreferencesRecord& r) { W32(s, r.hierarchyBits); }
void ReadHierarchy(Strm_Stream& s, int, PreferencesRecord& r) { r.hierarchyBits = RU32(s); }

void WriteGrid(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsGrid& g = r.grid;
  WFlag(s, g.shown);
  WFlag(s, g.snapOn);
  for (const PrefsVector* v : {&g.centre, &g.spacing, &g.majorSpacing, &g.snapOrigin, &g.snapSpacing}) WVector(s, *v);
  WD(s, g.extent);
  WD(s, 0);
  W16(s, g.lineCount);
  WColor(s, g.colour3);
  WColor(s, g.colour1);
  WColor(s, g.colour2);
}

void ReadGrid(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsGrid& g = r.grid;
  g.shown = RFlag(s);
  g.snapOn = RFlag(s);
  g.centre = RVector(s);
  g.spacing = RVector(s);
  if (version >= 2) g.majorSpacing = RVector(s);
  g.snapOrigin = RVector(s);
  g.snapSpacing = RVector(s);
  g.extent = RD(s);
  RD(s);
  g.lineCount = Held<std::uint16_t>(RU16(s), 1, 1024);
  if (version >= 3) {
    g.colour3 = RColor(s);
    g.colour1 = RColor(s);
    g.colour2 = RColor(s);
  }
}

void WriteRulers(Strm_Stream& s, const PreferencesRecord& r) {
  WFlag(s, r.rulers.flag);
  W16(s, r.rulers.kind);
  W16(s, r.rulers.value1);
  W16(s, r.rulers.value2);
}

void ReadRulers(Strm_Stream& s, int, PreferencesRecord& r) {
  r.rulers.flag = RFlagOne(s);
  r.rulers.kind = R16(s);
  r.rulers.value1 = Held<std::int16_t>(R16(s), 1, 100);
  r.rulers.value2 = Held<std::int16_t>(R16(s), 1, 100);
}

void WriteViewDisplay(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsViewDisplay& d = r.viewDisplay;
  WD(s, d.viewMinimum);
  W16(s, d.displayMode);
  W16(s, d.displayQuality);
  for (bool f : {d.optionA, d.optionB, d.optionC, d.optionD, d.optionE, d.optionF, d.optionG, d.optionH}) WFlag(s, f);
}

void ReadViewDisplay(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsViewDisplay& d = r.viewDisplay;
  d.viewMinimum = RD(s);
  if (version == 1) {
    d.optionA = R16(s) == 1;
    d.displayMode = R16(s);
    Skip(s, 3 * 2 + 4);
    return;
  }
  d.displayMode = R16(s);
  d.displayQuality = R16(s);
  d.optionA = RFlagOne(s);
  d.optionB = RFlagOne(s);
  if (version <= 4) {
    Skip(s, 1);
    if (version >= 3) {
      d.optionC = RFlagOne(s);
      if (version == 4) d.optionD = RFlagOne(s);
      d.optionE = RFlagOne(s);
    }
    return;
  }
  d.optionC = RFlagOne(s);
  d.optionD = RFlagOne(s);
  d.optionE = RFlagOne(s);
  if (version >= 6) d.optionF = RFlagOne(s);
  if (version >= 7) {
    d.optionG = RFlagOne(s);
    d.optionH = RFlagOne(s);
  }
}

void WriteNumbers(Strm_Stream& s, const PreferencesRecord& r) {
  W16(s, r.numbers.decimals);
  W16(s, r.numbers.formatKind);
  WD(s, r.numbers.formatReal);
}

void ReadNumbers(Strm_Stream& s, int, PreferencesRecord& r) {
  r.numbers.decimals = Held<std::int16_t>(R16(s), 0, 12);
  r.numbers.formatKind = RU16(s);
  r.numbers.formatReal = RD(s);
}

void WriteInterface(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsInterface& u = r.interfaceOptions;
  W16(s, u.interfaceCode);
  WFlag(s, u.flagA);
  WFlag(s, u.flagB);
  WFlag(s, u.toolTips);
  WFlag(s, u.flagC);
  W32(s, u.interfaceWord);
}

void ReadInterface(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsInterface& u = r.interfaceOptions;
  if (version == 1) {
    Skip(s, 4);
    u.interfaceCode = RU16(s);
    Skip(s, 3);
    u.flagA = RFlag(s);
    u.flagB = RFlag(s);
    Skip(s, 1);
    r.viewDisplay.optionF = RFlag(s);
    Skip(s, 1);
    return;
  }
  u.interfaceCode = RU16(s);
  u.flagA = RFlag(s);
  u.flagB = RFlag(s);
  if (version == 2) {
    r.viewDisplay.optionF = RFlag(s);
    return;
  }
  if (version >= 4) u.toolTips = RFlag(s);
  if (version >= 5) u.flagC = RFlagOne(s);
  if (version >= 6) u.interfaceWord = R32(s);
}

void WriteSpareWord(Strm_Stream& s, const PreferencesRecord&) { W32(s, 0); }
void ReadSpareWord(Strm_Stream& s, int, PreferencesRecord&) { R32(s); }

void WriteColours(Strm_Stream& s, const PreferencesRecord& r) {
  for (const PrefsColor& c : r.colours) WColor(s, c);
}

void ReadColours(Strm_Stream& s, int version, PreferencesRecord& r) {
  const int count = version == 1 ? 2 : version == 2 ? 13 : kPrefsDisplayColours;
  for (int i = 0; i < count; ++i) r.colours[std::size_t(i)] = RColor(s);
  if (version == 1) Skip(s, 4);
}

void WriteFramework(Strm_Stream& s, const PreferencesRecord& r) {
  W16(s, r.framework.sizeValue);
  W32(s, r.framework.flagWord);
  for (const PrefsColor& c : r.framework.colours) WColor(s, c);
}

void ReadFramework(Strm_Stream& s, int, PreferencesRecord& r) {
  r.framework.sizeValue = Held<std::uint16_t>(RU16(s), 0, 100);
  r.framework.flagWord = R32(s);
  for (PrefsColor& c : r.framework.colours) c = RColor(s);
}

void WritePreview(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsPreview& p = r.preview;
  W16(s, p.kind);
  W16(s, p.sizeCode);
  W16(s, p.quality);
  WFlag(s, p.flag);
  W32(s, p.value1);
  WFlag(s, p.flag2);
  W32(s, p.value2);
  W32(s, p.bound);
  W32(s, p.value3);
}

void ReadPreview(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsPreview& p = r.preview;
  p.kind = R16(s);
  p.sizeCode = R16(s);
  p.quality = R16(s);
  p.flag = RFlagOne(s);
  p.value1 = R32(s);
  p.flag2 = RFlagOne(s);
  p.value2 = R32(s);
  if (version >= 2) {
    p.bound = R32(s);
    p.value3 = R32(s);
  }
}

void WriteRender(Strm_Stream& s, const PreferencesRecord& r) {
  W16(s, r.render.value);
  WFlag(s, r.render.flag);
  WD(s, r.render.real);
  W32(s, r.render.optionBits);
}

void ReadRender(Strm_Stream& s, int, PreferencesRecord& r) {
  r.render.value = R16(s);
  r.render.flag = RFlag(s);
  r.render.real = RD(s);
  r.render.optionBits = RU32(s);
}

void WriteProject(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsProject& p = r.project;
  WFlag(s, p.optionA);
  WFlag(s, p.optionB);
  W8(s, 1);
  WFlag(s, p.optionC);
  WFlag(s, p.optionD);
  W32(s, p.undoDepth);
}

void ReadProject(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsProject& p = r.project;
  p.optionA = RFlag(s);
  p.optionB = RFlag(s);
  R8(s);
  p.optionC = RFlag(s);
  p.optionD = RFlag(s);
  if (version >= 2) p.undoDepth = Held(R32(s), 1, 256);
}

void WriteImageDisplay(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsImageDisplay& d = r.imageDisplay;
  W16(s, d.mode);
  W16(s, d.level);
  W16(s, d.optionA ? 1 : 0);
  W16(s, d.optionB ? 1 : 0);
  W32(s, d.background);
}

void ReadImageDisplay(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsImageDisplay& d = r.imageDisplay;
  if (version == 1) {
    Skip(s, 2);
    const std::uint32_t bits = RU32(s);
    d.optionA = (bits & (1u << 3)) != 0;
    d.optionB = (bits & (1u << 2)) != 0;
    d.level = R16(s);
    Skip(s, 2);
    const PrefsColor c = RColor(s);
    d.background = std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    return;
  }
  d.mode = Held<std::int16_t>(R16(s), 1, 6);
  d.level = R16(s);
  d.optionA = R16(s) == 1;
  d.optionB = R16(s) == 1;
  d.background = RU32(s);
}

void WriteIK(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsIK& k = r.ik;
  for (double d : {k.real1, k.real2, k.real3, k.real4}) WD(s, d);
  W32(s, k.optionBits);
  W32(s, k.solver);
}

void ReadIK(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsIK& k = r.ik;
  for (double* d : {&k.real1, &k.real2, &k.real3, &k.real4}) *d = RD(s);
  if (version == 1) RD(s);
  k.optionBits = RU32(s);
  if (version >= 2) k.solver = Held(R32(s), 0, 2);
  if (version <= 2) Skip(s, 8);
}

void WriteSpareReals(Strm_Stream& s, const PreferencesRecord&) {
  for (int i = 0; i < 3; ++i) WD(s, 0);
}
void ReadSpareReals(Strm_Stream& s, int, PreferencesRecord&) { Skip(s, 24); }

void WriteRedraw(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsRedraw& e = r.redraw;
  for (double d : {e.redrawLimit, e.noticeDelay, e.real3, e.interruptTime}) WF(s, d);
  W32(s, e.interactiveRedraw);
}

void ReadRedraw(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsRedraw& e = r.redraw;
  for (double* d : {&e.redrawLimit, &e.noticeDelay, &e.real3, &e.interruptTime}) *d = Held(RF(s), 0.0, 86400.0);
  if (version >= 2) e.interactiveRedraw = R32(s);
}

void WriteObjects(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsObjects& o = r.objects;
  WF(s, o.hueStep);
  WColor(s, o.newColour);
  W32(s, o.choice1);
  W32(s, o.choice2);
  WFlag(s, o.flagA);
  WF(s, o.real);
  W32(s, 1);
  W32(s, o.choice3);
  WFlag(s, o.flagB);
  WFlag(s, o.flagC);
}

void ReadObjects(Strm_Stream& s, int version, PreferencesRecord& r) {
  PrefsObjects& o = r.objects;
  if (version == 2) r.icons.groups[6][0] = float(RF(s));
  o.hueStep = float(Held(RF(s), 0.0, 1.0));
  o.newColour = RColor(s);
  o.choice1 = R32(s);
  o.choice2 = R32(s);
  if (version == 4) {
    o.flagA = RFlag(s);
    o.real = float(RF(s));
  }
  R32(s);
  o.choice3 = R32(s);
  o.flagB = RFlag(s);
  o.flagC = RFlag(s);
}

void WriteSceneImport(Strm_Stream& s, const PreferencesRecord& r) {
  W32(s, r.sceneImport.mode);
  W32(s, r.sceneImport.count);
  W32(s, r.sceneImport.flag);
  Atlas::FS_WriteLocator(s, r.sceneImport.contentFolder);
}

void ReadSceneImport(Strm_Stream& s, int, PreferencesRecord& r) {
  r.sceneImport.mode = R32(s);
  r.sceneImport.count = R32(s);
  r.sceneImport.flag = R32(s);
  Atlas::FS_ReadLocator(s, r.sceneImport.contentFolder);
}

void WriteIcons(Strm_Stream& s, const PreferencesRecord& r) {
  const auto& g = r.icons.groups;
  for (int i = 0; i < 6; ++i)
    for (float f : g[std::size_t(i)]) WF(s, f);
  for (float f : {g[6][0], 3.0f, 6.0f, g[6][3]}) WF(s, f);
  for (float f : {8.0f, 3.0f, 6.0f, 1.0f}) WF(s, f);
}

PrefsIconGroup RIconGroup(Strm_Stream& s) {
  PrefsIconGroup g;
  for (float& f : g) f = float(RF(s));
  return g;
}

void ReadIcons(Strm_Stream& s, int version, PreferencesRecord& r) {
  auto& g = r.icons.groups;
  PrefsIconGroup values;
  if (version == 1) {
    g[0] = g[1] = g[2] = g[3] = RIconGroup(s);
    g[4] = RIconGroup(s);
    g[5] = RIconGroup(s);
    values = RIconGroup(s);
  } else {
    for (int i = 0; i < 6; ++i) g[std::size_t(i)] = RIconGroup(s);
    values = RIconGroup(s);
  }
  g[6][0] = values[0];
  g[6][3] = values[3];
  RIconGroup(s);
}

void WriteSkinning(Strm_Stream& s, const PreferencesRecord& r) {
  W32(s, r.skinning.count);
  W32(s, r.skinning.flag);
  WD(s, r.skinning.tolerance);
  WD(s, r.skinning.choice);
}

void ReadSkinning(Strm_Stream& s, int, PreferencesRecord& r) {
  r.skinning.count = R32(s);
  r.skinning.flag = R32(s);
  r.skinning.tolerance = RD(s);
  r.skinning.choice = RD(s);
}

void WritePaletteFolders(Strm_Stream& s, const PreferencesRecord& r) {
  const PrefsPaletteFolders& p = r.paletteFolders;
  for (const PrefsPaletteFolder* f : {&p.materials, &p.shaders, &p.variants}) {
    W32(s, f->choice);
    W32(s, f->flag);
  }
}

void ReadPaletteFolders(Strm_Stream& s, int, PreferencesRecord& r) {
  PrefsPaletteFolders& p = r.paletteFolders;
  for (PrefsPaletteFolder* f : {&p.materials, &p.shaders, &p.variants}) {
    f->choice = R32(s);
    f->flag = R32(s);
  }
}

struct BlockFormat {
  FourCC id;
  std::uint8_t version;  // written; 0: no version byte
  bool severalVersions;  // a higher version is not read
  void (*write)(Strm_Stream&, const PreferencesRecord&);
  void (*read)(Strm_Stream&, int version, PreferencesRecord&);
};

constexpr BlockFormat kBlocks[kPrefsBlockCount] = {
    {MakeFourCC("keyf"), 4, true, WriteKeys, ReadKeys},
    {MakeFourCC("hier"), 1, false, WriteHierarchy, ReadHierarchy},
    {MakeFourCC("grid"), 3, true, WriteGrid, ReadGrid},
    {MakeFourCC("rulr"), 1, false, WriteRulers, ReadRulers},
    {MakeFourCC("dtad"), 7, true, WriteViewDisplay, ReadViewDisplay},
    {MakeFourCC("mthd"), 1, false, WriteNumbers, ReadNumbers},
    {MakeFourCC("uind"), 6, true, WriteInterface, ReadInterface},
    {MakeFourCC("rtod"), 1, false, WriteSpareWord, ReadSpareWord},
    {MakeFourCC("colr"), 3, true, WriteColours, ReadColours},
    {MakeFourCC("fcht"), 1, false, WriteFramework, ReadFramework},
    {MakeFourCC("prvw"), 2, true, WritePreview, ReadPreview},
    {MakeFourCC("rend"), 1, false, WriteRender, ReadRender},
    {MakeFourCC("proj"), 2, true, WriteProject, ReadProject},
    {MakeFourCC("disp"), 2, true, WriteImageDisplay, ReadImageDisplay},
    {MakeFourCC("invk"), 3, true, WriteIK, ReadIK},
    {MakeFourCC("dynm"), 1, false, WriteSpareReals, ReadSpareReals},
    {MakeFourCC("entr"), 2, true, WriteRedraw, ReadRedraw},
    {MakeFourCC("objt"), 4, true, WriteObjects, ReadObjects},
    {MakeFourCC("lwav"), 1, false, WriteSceneImport, ReadSceneImport},
    {MakeFourCC("icon"), 2, true, WriteIcons, ReadIcons},
    {MakeFourCC("skin"), 1, false, WriteSkinning, ReadSkinning},
    {MakeFourCC("skin"), 1, false, WritePaletteFolders, ReadPaletteFolders},
    {MakeFourCC("srch"), 0, false, nullptr, nullptr},
};

// ---- Reading the chunks ------------------------------------------------------

struct Header {
  FourCC id = 0;
  std::uint32_t size = 0;
};

// The next chunk header before `end`; false, with the position unchanged,
// when fewer than eight bytes are left.  A body that runs past `end` is a
// cut or damaged file.
bool NextHeader(Strm_Stream& s, std::uint32_t end, Header& header) {
  const std::uint32_t at = s.GetPosition();
  if (at > end || end - at < 8) return false;
  header.id = Atlas::ReadFourCC(s);
  header.size = Atlas::Strm_Read32(s);
  return true;
}

std::uint32_t BodyRoom(Strm_Stream& s, std::uint32_t end) {
  const std::uint32_t at = s.GetPosition();
  return at > end ? 0 : end - at;
}

// A top-level chunk with a 32-bit body; the exception when it is not there.
template <class Missing>
std::uint32_t ReadWordChunk(Strm_Stream& s, std::uint32_t end, FourCC id) {
  Header h;
  if (!NextHeader(s, end, h) || h.id != id || h.size != 4 || BodyRoom(s, end) < 4) throw Missing();
  return Atlas::Strm_Read32(s);
}

// A skip may leave the position past the end of a short body.
bool ConsumedAll(Strm_Stream& s) { return s.GetPosition() == s.GetSize(); }

// Reads one block's body with its reader; false when the body is not the
// size of the layout, and the record then keeps its old values.
bool ReadBody(const BlockFormat& format, const std::vector<std::uint8_t>& body, PreferencesRecord& record) {
  Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(body.data()), std::uint32_t(body.size()));
  if (!format.read) {
    SearchPaths paths = record.searchPaths;
    if (!paths.Read(s) || !ConsumedAll(s)) {
      record.searchPaths.SetDefaults();
      return false;
    }
    record.searchPaths = std::move(paths);
    return true;
  }
  if (body.empty()) throw TW_PrefsBadBlockX();
  const std::uint8_t version = Atlas::Strm_Read8(s);
  if (version < 1) throw TW_PrefsBadBlockX();
  if (format.severalVersions && version > format.version) return false;
  PreferencesRecord working = record;
  try {
    format.read(s, format.severalVersions ? version : format.version, working);
  } catch (const Atlas::Env_ExceptionX&) {
    return false;  // the body ended inside the layout
  }
  if (!ConsumedAll(s)) return false;
  record = std::move(working);
  return true;
}

}  // namespace

Atlas::FourCC Prefs_BlockId(int index) {
  return index >= 0 && index < kPrefsBlockCount ? kBlocks[index].id : 0;
}

void Prefs_WriteBlocks(Strm_Stream& stream, const PreferencesRecord& record) {
  {
    ChunkScope sgtr(stream, MakeFourCC("sgtr"));
    Atlas::WriteFourCC(stream, MakeFourCC("pref"));
    sgtr.Complete();
  }
  {
    ChunkScope vers(stream, MakeFourCC("vers"));
    Atlas::Strm_Write32(stream, kPrefsFileVersion);
    vers.Complete();
  }
  ChunkScope pref(stream, MakeFourCC("pref"));
  for (const BlockFormat& format : kBlocks) {
    ChunkScope block(stream, format.id);
    if (format.write) {
      W8(stream, format.version);
      format.write(stream, record);
    } else {
      record.searchPaths.Write(stream);
    }
    block.Complete();
  }
  pref.Complete();
}

void Prefs_ReadBlocks(Strm_Stream& stream, PreferencesRecord& record, PrefsReadReport& report) {
  const std::uint32_t end = stream.GetSize();
  if (ReadWordChunk<TW_PrefsSignatureX>(stream, end, MakeFourCC("sgtr")) != MakeFourCC("pref")) throw TW_PrefsSignatureX();
  if (ReadWordChunk<TW_PrefsVersionX>(stream, end, MakeFourCC("vers")) < kPrefsFileVersion) throw TW_PrefsVersionX();
  Header pref;
  if (!NextHeader(stream, end, pref) || pref.id != MakeFourCC("pref")) throw TW_PrefsX();
  // A cut file still gives the blocks before the cut; the one cut raises.
  const std::uint32_t room = BodyRoom(stream, end);
  const std::uint32_t prefEnd = stream.GetPosition() + std::min(pref.size, room);
  for (const BlockFormat& format : kBlocks) {
    const std::uint32_t at = stream.GetPosition();
    Header h;
    if (!NextHeader(stream, prefEnd, h) || h.id != format.id) {
      stream.SetPosition(at);
      if (!format.read) record.searchPaths.SetDefaults();
      continue;
    }
    if (h.size > BodyRoom(stream, prefEnd)) throw TW_PrefsBadBlockX();
    std::vector<std::uint8_t> body(h.size);
    if (h.size) stream.Read(body.data(), h.size);
    if (!ReadBody(format, body, record)) report.skipped = true;
  }
  if (pref.size > room) throw TW_PrefsBadBlockX();
}
