/*
 * Converts between the preferences record and the bytes of its blocks. A layout lists the fields
 * of a block in stored order and is instantiated with Out to write them and with In to read them,
 * so the order of its calls is the file format. Blocks whose format has changed also have a reader
 * for the lower versions, which fills the fields it finds and leaves the others as the record had
 * them. The table at the end ties these functions to block ids, and Prefs_BlockFormats hands it to
 * the code that walks the file. That code consumes the version byte first and calls
 * Prefs_HoldRanges after a successful read, because the readers store numbers unchecked.
 */
#include "animator/shell/prefs_block_layouts.h"

#include <cmath>

#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"

namespace {

using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

// ---- The two directions of a layout -------------------------------------------
// A layout is a function template over one of these: Out writes each field,
// In reads it back into the same place.

struct Out {
  Strm_Stream& s;
  void U8(const std::uint8_t& v) { Atlas::Strm_Write8(s, v); }
  // The cast keeps the bit pattern, so -1 goes out as 0xFFFF and In::I16 turns it back into -1.
  void I16(const std::int16_t& v) { Atlas::Strm_Write16(s, std::uint16_t(v)); }
  void U16(const std::uint16_t& v) { Atlas::Strm_Write16(s, v); }
  void I32(const std::int32_t& v) { Atlas::Strm_Write32(s, std::uint32_t(v)); }
  void U32(const std::uint32_t& v) { Atlas::Strm_Write32(s, v); }
  void Double(const double& v) { Atlas::Strm_WriteDouble(s, v); }
  // Narrows to four bytes, so a double such as 0.1 comes back slightly changed. The overload is
  // picked by the field's type, which lets a layout call Float for both kinds of field.
  void Float(const double& v) { Atlas::Strm_WriteFloat(s, float(v)); }
  void Float(const float& v) { Atlas::Strm_WriteFloat(s, v); }
  // A flag byte 1 or 0; read as on when not 0, or (FlagOne) when 1.
  void Flag(const bool& v) { Atlas::Strm_Write8(s, v ? 1 : 0); }
  // Writes the same byte as Flag; the separate name exists so that a layout can choose the
  // stricter test when it is compiled with In.
  void FlagOne(const bool& v) { Flag(v); }
  // A 16-bit word 1 or 0, on when 1.
  void Flag16(const bool& v) { Atlas::Strm_Write16(s, v ? 1 : 0); }
  void Color(const PrefsColor& c) {
    for (std::uint8_t b : {c.a, c.r, c.g, c.b}) Atlas::Strm_Write8(s, b);
  }
  // No element count is stored, so the size of PrefsVector is part of the format.
  void Vector(const PrefsVector& v) {
    for (const double& d : v) Double(d);
  }
  void Locator(const Atlas::FS_Locator& l) { Atlas::FS_WriteLocator(s, l); }
  // Fields with a fixed value, ignored when read.
  void Fixed8(std::uint8_t v) { Atlas::Strm_Write8(s, v); }
  void Fixed32(std::uint32_t v) { Atlas::Strm_Write32(s, v); }
  void FixedFloat(float v) { Atlas::Strm_WriteFloat(s, v); }
  void FixedDouble(double v) { Atlas::Strm_WriteDouble(s, v); }
};

// Must offer the same member names as Out, since the layouts are compiled against both, and must
// consume exactly as many bytes as Out produces for each call.
struct In {
  Strm_Stream& s;
  void U8(std::uint8_t& v) { v = Atlas::Strm_Read8(s); }
  void I16(std::int16_t& v) { v = std::int16_t(Atlas::Strm_Read16(s)); }
  void U16(std::uint16_t& v) { v = Atlas::Strm_Read16(s); }
  void I32(std::int32_t& v) { v = std::int32_t(Atlas::Strm_Read32(s)); }
  void U32(std::uint32_t& v) { v = Atlas::Strm_Read32(s); }
  void Double(double& v) { v = Atlas::Strm_ReadDouble(s); }
  void Float(double& v) { v = double(Atlas::Strm_ReadFloat(s)); }
  void Float(float& v) { v = Atlas::Strm_ReadFloat(s); }
  void Flag(bool& v) { v = Atlas::Strm_Read8(s) != 0; }
  void FlagOne(bool& v) { v = Atlas::Strm_Read8(s) == 1; }
  void Flag16(bool& v) { v = Atlas::Strm_Read16(s) == 1; }
  void Color(PrefsColor& c) {
    for (std::uint8_t* b : {&c.a, &c.r, &c.g, &c.b}) *b = Atlas::Strm_Read8(s);
  }
  void Vector(PrefsVector& v) {
    for (double& d : v) Double(d);
  }
  void Locator(Atlas::FS_Locator& l) { Atlas::FS_ReadLocator(s, l); }
  // The argument only keeps the call the same as for Out; the stored value is passed over without
  // being compared with it.
  void Fixed8(std::uint8_t) { Skip(1); }
  void Fixed32(std::uint32_t) { Skip(4); }
  void FixedFloat(float) { Skip(4); }
  void FixedDouble(double) { Skip(8); }
  void Skip(std::int32_t n) { Atlas::StreamSkip(s, n); }
};

// ---- The current layouts -------------------------------------------------------

template <class IO, class R>
void Keys(IO& io, R& r) {
  // R is const when writing, so auto gives pointers to const fields with Out and to writable ones
  // with In. The body is 16 + 1 + 32 + 4 + 4 = 57 bytes after the version byte.
  auto& k = r.keys;
  io.Double(k.keyRealA);
  io.Double(k.keyRealB);
  io.Flag(k.pathKeysShown);
  for (auto* v : {&k.keyInt1, &k.keyInt2, &k.keyInt3, &k.keyInt4, &k.keyCode, &k.keyInt5, &k.keyChoice1,
                  &k.keyChoice2})
    io.I32(*v);
  io.U32(k.keyOptionBits);
  io.I32(k.keyChoice3);
}

template <class IO, class R>
void Hierarchy(IO& io, R& r) {
  io.U32(r.hierarchyBits);
}

template <class IO, class R>
void Grid(IO& io, R& r) {
  auto& g = r.grid;
  io.Flag(g.shown);
  io.Flag(g.snapOn);
  for (auto* v : {&g.centre, &g.spacing, &g.majorSpacing, &g.snapOrigin, &g.snapSpacing}) io.Vector(*v);
  io.Double(g.extent);
  // Holds the place of eight bytes that have no field in the record; OlderGrid skips the same
  // eight.
  io.FixedDouble(0);
  io.U16(g.lineCount);
  // The stored order is 3, 1, 2. Sorting these calls by number would exchange colours in existing
  // files.
  io.Color(g.colour3);
  io.Color(g.colour1);
  io.Color(g.colour2);
}

template <class IO, class R>
void Rulers(IO& io, R& r) {
  io.FlagOne(r.rulers.flag);
  io.I16(r.rulers.kind);
  io.I16(r.rulers.value1);
  io.I16(r.rulers.value2);
}

template <class IO, class R>
void ViewDisplay(IO& io, R& r) {
  auto& d = r.viewDisplay;
  io.Double(d.viewMinimum);
  io.I16(d.displayMode);
  io.I16(d.displayQuality);
  for (auto* f : {&d.optionA, &d.optionB, &d.optionC, &d.optionD, &d.optionE, &d.optionF, &d.optionG, &d.optionH})
    io.FlagOne(*f);
}

template <class IO, class R>
void Numbers(IO& io, R& r) {
  io.I16(r.numbers.decimals);
  io.U16(r.numbers.formatKind);
  io.Double(r.numbers.formatReal);
}

template <class IO, class R>
void Interface(IO& io, R& r) {
  auto& u = r.interfaceOptions;
  io.U16(u.interfaceCode);
  io.Flag(u.flagA);
  io.Flag(u.flagB);
  io.Flag(u.toolTips);
  io.FlagOne(u.flagC);
  io.I32(u.interfaceWord);
}

template <class IO, class R>
void SpareWord(IO& io, R&) {
  // The block has no fields, but its four bytes must still be written and passed over to keep the
  // body's size.
  io.Fixed32(0);
}

template <class IO, class R>
void Colours(IO& io, R& r) {
  // The count is not stored: adding an entry to the record's colours changes the body's size and
  // so needs a new version.
  for (auto& c : r.colours) io.Color(c);
}

template <class IO, class R>
void Framework(IO& io, R& r) {
  io.U16(r.framework.sizeValue);
  io.I32(r.framework.flagWord);
  for (auto& c : r.framework.colours) io.Color(c);
}

template <class IO, class R>
void Preview(IO& io, R& r) {
  auto& p = r.preview;
  io.I16(p.kind);
  io.I16(p.sizeCode);
  io.I16(p.quality);
  io.FlagOne(p.flag);
  io.I32(p.value1);
  io.FlagOne(p.flag2);
  io.I32(p.value2);
  io.I32(p.bound);
  io.I32(p.value3);
}

template <class IO, class R>
void Render(IO& io, R& r) {
  io.I16(r.render.value);
  io.Flag(r.render.flag);
  io.Double(r.render.real);
  io.U32(r.render.optionBits);
}

template <class IO, class R>
void Project(IO& io, R& r) {
  auto& p = r.project;
  io.Flag(p.optionA);
  io.Flag(p.optionB);
  io.Fixed8(1);
  io.Flag(p.optionC);
  io.Flag(p.optionD);
  io.I32(p.undoDepth);
}

template <class IO, class R>
void ImageDisplay(IO& io, R& r) {
  auto& d = r.imageDisplay;
  io.I16(d.mode);
  io.I16(d.level);
  io.Flag16(d.optionA);
  io.Flag16(d.optionB);
  io.U32(d.background);
}

template <class IO, class R>
void IK(IO& io, R& r) {
  auto& k = r.ik;
  for (auto* d : {&k.real1, &k.real2, &k.real3, &k.real4}) io.Double(*d);
  io.U32(k.optionBits);
  io.I32(k.solver);
}

template <class IO, class R>
void SpareReals(IO& io, R&) {
  for (int i = 0; i < 3; ++i) io.FixedDouble(0);
}

// The four reals are held as doubles and stored as floats.
template <class IO, class R>
void Redraw(IO& io, R& r) {
  auto& e = r.redraw;
  for (auto* d : {&e.redrawLimit, &e.noticeDelay, &e.real3, &e.interruptTime}) io.Float(*d);
  io.I32(e.interactiveRedraw);
}

template <class IO, class R>
void Objects(IO& io, R& r) {
  auto& o = r.objects;
  io.Float(o.hueStep);
  io.Color(o.newColour);
  io.I32(o.choice1);
  io.I32(o.choice2);
  io.Flag(o.flagA);
  io.Float(o.real);
  io.Fixed32(1);
  io.I32(o.choice3);
  io.Flag(o.flagB);
  io.Flag(o.flagC);
}

template <class IO, class R>
void SceneImport(IO& io, R& r) {
  io.I32(r.sceneImport.mode);
  io.I32(r.sceneImport.count);
  io.I32(r.sceneImport.flag);
  // The locator is the last field.
  io.Locator(r.sceneImport.contentFolder);
}

// Groups 1 to 6, then of group 7 its first and last value, then group 8's
// constant sizes.
template <class IO, class R>
void Icons(IO& io, R& r) {
  auto& g = r.icons.groups;
  for (int i = 0; i < 6; ++i)
    for (auto& f : g[std::size_t(i)]) io.Float(f);
  // The two middle values of group 7 are written as 3 and 6 whatever the record holds, and a read
  // leaves them alone.
  io.Float(g[6][0]);
  io.FixedFloat(3);
  io.FixedFloat(6);
  io.Float(g[6][3]);
  for (float f : {8.0f, 3.0f, 6.0f, 1.0f}) io.FixedFloat(f);
}

template <class IO, class R>
void Skinning(IO& io, R& r) {
  io.I32(r.skinning.count);
  io.I32(r.skinning.flag);
  io.Double(r.skinning.tolerance);
  io.Double(r.skinning.choice);
}

template <class IO, class R>
void PaletteFolders(IO& io, R& r) {
  auto& p = r.paletteFolders;
  for (auto* f : {&p.materials, &p.shaders, &p.variants}) {
    io.I32(f->choice);
    io.I32(f->flag);
  }
}

// ---- Older versions ------------------------------------------------------------

void OlderKeys(In& in, int version, PreferencesRecord& r) {
  PrefsKeys& k = r.keys;
  // Version 1 has pathKeysShown after keyCode instead of before keyInt1, plus three bytes with no
  // field here. Its body is 2 + 16 + 1 + 20 + 1 + 12 = 52 bytes.
  if (version == 1) {
    in.Skip(2);
    in.Double(k.keyRealA);
    in.Double(k.keyRealB);
    in.Skip(1);
    for (std::int32_t* v : {&k.keyInt1, &k.keyInt2, &k.keyInt3, &k.keyInt4, &k.keyCode}) in.I32(*v);
    in.Flag(k.pathKeysShown);
    for (std::int32_t* v : {&k.keyInt5, &k.keyChoice1, &k.keyChoice2}) in.I32(*v);
    return;
  }
  in.Double(k.keyRealA);
  in.Double(k.keyRealB);
  in.Flag(k.pathKeysShown);
  for (std::int32_t* v : {&k.keyInt1, &k.keyInt2, &k.keyInt3, &k.keyInt4, &k.keyCode, &k.keyInt5, &k.keyChoice1,
                          &k.keyChoice2})
    in.I32(*v);
  // Version 2 ends before the option bits and version 3 after them; keyChoice3 is stored from
  // version 4 on.
  if (version == 3) in.U32(k.keyOptionBits);
}

void OlderGrid(In& in, int version, PreferencesRecord& r) {
  PrefsGrid& g = r.grid;
  in.Flag(g.shown);
  in.Flag(g.snapOn);
  in.Vector(g.centre);
  in.Vector(g.spacing);
  // Version 1 has no major spacing, so the record keeps the one it had. Neither older version
  // stores the three colours.
  if (version == 2) in.Vector(g.majorSpacing);
  in.Vector(g.snapOrigin);
  in.Vector(g.snapSpacing);
  in.Double(g.extent);
  in.Skip(8);
  in.U16(g.lineCount);
}

void OlderViewDisplay(In& in, int version, PreferencesRecord& r) {
  PrefsViewDisplay& d = r.viewDisplay;
  in.Double(d.viewMinimum);
  if (version == 1) {
    in.Flag16(d.optionA);
    in.I16(d.displayMode);
    // Ten bytes: three 16-bit words and one 32-bit word.
    in.Skip(3 * 2 + 4);
    return;
  }
  in.I16(d.displayMode);
  in.I16(d.displayQuality);
  in.FlagOne(d.optionA);
  in.FlagOne(d.optionB);
  // Versions 2 to 4 have one extra byte after optionB. Version 2 then ends, version 3 adds C and
  // E, and version 4 puts D between them. Versions 5 and 6 lack the extra byte.
  if (version <= 4) {
    in.Skip(1);
    if (version >= 3) {
      in.FlagOne(d.optionC);
      if (version == 4) in.FlagOne(d.optionD);
      in.FlagOne(d.optionE);
    }
    return;
  }
  for (bool* f : {&d.optionC, &d.optionD, &d.optionE}) in.FlagOne(*f);
  if (version == 6) in.FlagOne(d.optionF);
}

void OlderInterface(In& in, int version, PreferencesRecord& r) {
  PrefsInterface& u = r.interfaceOptions;
  if (version == 1) {
    in.Skip(4);
    in.U16(u.interfaceCode);
    in.Skip(3);
    in.Flag(u.flagA);
    in.Flag(u.flagB);
    in.Skip(1);
    // In versions 1 and 2 of this block the flag belongs to the view display settings. The 'dtad'
    // block comes earlier in the file, so the value read here is the one that stays.
    in.Flag(r.viewDisplay.optionF);
    in.Skip(1);
    return;
  }
  in.U16(u.interfaceCode);
  in.Flag(u.flagA);
  in.Flag(u.flagB);
  if (version == 2) {
    in.Flag(r.viewDisplay.optionF);
    return;
  }
  if (version >= 4) in.Flag(u.toolTips);
  if (version >= 5) in.FlagOne(u.flagC);
}

void OlderColours(In& in, int version, PreferencesRecord& r) {
  // Version 1 holds two colours and four more bytes, version 2 holds thirteen colours. Entries
  // beyond those read keep their values, and r.colours must have room for thirteen.
  const int count = version == 1 ? 2 : 13;
  for (int i = 0; i < count; ++i) in.Color(r.colours[std::size_t(i)]);
  if (version == 1) in.Skip(4);
}

void OlderPreview(In& in, int, PreferencesRecord& r) {
  PrefsPreview& p = r.preview;
  in.I16(p.kind);
  in.I16(p.sizeCode);
  in.I16(p.quality);
  in.FlagOne(p.flag);
  in.I32(p.value1);
  in.FlagOne(p.flag2);
  in.I32(p.value2);
}

void OlderProject(In& in, int, PreferencesRecord& r) {
  PrefsProject& p = r.project;
  in.Flag(p.optionA);
  in.Flag(p.optionB);
  in.Skip(1);
  in.Flag(p.optionC);
  in.Flag(p.optionD);
}

void OlderImageDisplay(In& in, int, PreferencesRecord& r) {
  PrefsImageDisplay& d = r.imageDisplay;
  in.Skip(2);
  std::uint32_t bits = 0;
  in.U32(bits);
  // The two options are single bits of one word here: 8 sets only optionA, 4 only optionB and 12
  // both. The display mode is not taken from this version.
  d.optionA = (bits & (1u << 3)) != 0;
  d.optionB = (bits & (1u << 2)) != 0;
  in.I16(d.level);
  in.Skip(2);
  PrefsColor c;
  in.Color(c);
  // Packs the four bytes into the word the current layout stores: a 0xFF, r 0x10, g 0x20, b 0x30
  // give 0xFF102030. Widening before the shift keeps a high a value from reaching the sign bit of
  // an int.
  d.background = std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

void OlderIK(In& in, int version, PreferencesRecord& r) {
  PrefsIK& k = r.ik;
  for (double* d : {&k.real1, &k.real2, &k.real3, &k.real4}) in.Double(*d);
  // Version 1 has eight extra bytes here and no solver; both versions end with eight bytes that
  // are passed over.
  if (version == 1) in.Skip(8);
  in.U32(k.optionBits);
  if (version == 2) in.I32(k.solver);
  in.Skip(8);
}

void OlderRedraw(In& in, int, PreferencesRecord& r) {
  PrefsRedraw& e = r.redraw;
  for (double* d : {&e.redrawLimit, &e.noticeDelay, &e.real3, &e.interruptTime}) in.Float(*d);
}

void OlderObjects(In& in, int version, PreferencesRecord& r) {
  PrefsObjects& o = r.objects;
  // Version 2 begins with the first value of icon group 7. The 'icon' block follows this one in
  // the file, so when it is read its own value replaces this one.
  if (version == 2) in.Float(r.icons.groups[6][0]);
  in.Float(o.hueStep);
  in.Color(o.newColour);
  in.I32(o.choice1);
  in.I32(o.choice2);
  // Passes over the word that the current layout writes as 1. The flagA and real fields are not
  // stored in these versions and stay as they were.
  in.Skip(4);
  in.I32(o.choice3);
  in.Flag(o.flagB);
  in.Flag(o.flagC);
}

void OlderIcons(In& in, int, PreferencesRecord& r) {
  auto& g = r.icons.groups;
  const auto group = [&](PrefsIconGroup& out) {
    for (float& f : out) in.Float(f);
  };
  PrefsIconGroup first, values, ignored;
  group(first);
  // Version 1 stores one group for what are now groups 1 to 4, so its values are copied to all
  // four.
  g[0] = g[1] = g[2] = g[3] = first;
  group(g[4]);
  group(g[5]);
  group(values);
  g[6][0] = values[0];
  g[6][3] = values[3];
  // The eighth group has no place in the record but must be consumed, or the body would seem too
  // long and the block would be refused.
  group(ignored);
}

// ---- The table ---------------------------------------------------------------

using OlderReader = void (*)(In&, int, PreferencesRecord&);

template <void (*Layout)(Out&, const PreferencesRecord&)>
void Write(Strm_Stream& s, const PreferencesRecord& r) {
  Out out{s};
  Layout(out, r);
}

// The current layout for the version written (and for any version of a
// block with one layout), else the older reader.
template <std::uint8_t Current, void (*Layout)(In&, PreferencesRecord&), OlderReader Older>
void Read(Strm_Stream& s, int version, PreferencesRecord& r) {
  In in{s};
  // The test is made at compile time, so no call through a null reader is generated for a block
  // with one layout. With Current 4, version 3 goes to Older and 4 to Layout. A higher version
  // would also reach Layout, which is why the caller turns it away first when severalVersions is
  // set.
  if constexpr (Older != nullptr) {
    if (version < Current) {
      Older(in, version, r);
      return;
    }
  }
  Layout(in, r);
}

// The version is used twice, as the byte written and as the limit below which Older is called, so
// the two cannot drift apart. Having an older reader is what sets severalVersions.
#define BLOCK(id, version, Layout, Older)                                                        \
  PrefsBlockFormat {                                                                             \
    MakeFourCC(id), version, (Older) != nullptr, Write<Layout<Out, const PreferencesRecord>>,    \
        Read<version, Layout<In, PreferencesRecord>, Older>                                      \
  }

constexpr OlderReader kOne = nullptr;

// The order of the rows is the order in the file, and reading matches chunks against it one by
// one. The two 'skin' rows share an id and both have 24-byte bodies, so only their order tells
// them apart. The 'srch' row has null functions because the search paths read and write
// themselves.
const PrefsBlockFormat kBlocks[] = {
    BLOCK("keyf", 4, Keys, OlderKeys),
    BLOCK("hier", 1, Hierarchy, kOne),
    BLOCK("grid", 3, Grid, OlderGrid),
    BLOCK("rulr", 1, Rulers, kOne),
    BLOCK("dtad", 7, ViewDisplay, OlderViewDisplay),
    BLOCK("mthd", 1, Numbers, kOne),
    BLOCK("uind", 6, Interface, OlderInterface),
    BLOCK("rtod", 1, SpareWord, kOne),
    BLOCK("colr", 3, Colours, OlderColours),
    BLOCK("fcht", 1, Framework, kOne),
    BLOCK("prvw", 2, Preview, OlderPreview),
    BLOCK("rend", 1, Render, kOne),
    BLOCK("proj", 2, Project, OlderProject),
    BLOCK("disp", 2, ImageDisplay, OlderImageDisplay),
    BLOCK("invk", 3, IK, OlderIK),
    BLOCK("dynm", 1, SpareReals, kOne),
    BLOCK("entr", 2, Redraw, OlderRedraw),
    BLOCK("objt", 4, Objects, OlderObjects),
    BLOCK("lwav", 1, SceneImport, kOne),
    BLOCK("icon", 2, Icons, OlderIcons),
    BLOCK("skin", 1, Skinning, kOne),
    BLOCK("skin", 1, PaletteFolders, kOne),
    PrefsBlockFormat{MakeFourCC("srch"), 0, false, nullptr, nullptr},
};

#undef BLOCK

// Into [low, high]; a value that is no number takes the low end.
template <class T>
T Held(T value, T low, T high) {
  // The negated test matters: every comparison with a NaN is false, so value < low would let it
  // through, while this form returns low.
  if (!(value >= low)) return low;
  if (!(value <= high)) return high;
  return value;
}

}  // namespace

std::span<const PrefsBlockFormat> Prefs_BlockFormats() { return kBlocks; }

// Runs over the whole record after each block that is read with a layout, so it must leave values
// already in range unchanged.
void Prefs_HoldRanges(PreferencesRecord& r) {
  PrefsKeys& k = r.keys;
  k.keyInt5 = 0;
  k.keyRealA = Held(k.keyRealA, 0.0, 100.0);
  // There is no upper limit here. A negative, infinite or NaN value goes back to the field's
  // default rather than to an end of a range.
  if (!std::isfinite(k.keyRealB) || k.keyRealB < 0) k.keyRealB = PrefsKeys{}.keyRealB;
  // The type is given explicitly because the plain int limits would conflict with the 16-bit field
  // when T is deduced. A count of 0 becomes 1 and 2000 becomes 1024.
  r.grid.lineCount = Held<std::uint16_t>(r.grid.lineCount, 1, 1024);
  r.rulers.value1 = Held<std::int16_t>(r.rulers.value1, 1, 100);
  r.rulers.value2 = Held<std::int16_t>(r.rulers.value2, 1, 100);
  r.numbers.decimals = Held<std::int16_t>(r.numbers.decimals, 0, 12);
  r.framework.sizeValue = Held<std::uint16_t>(r.framework.sizeValue, 0, 100);
  r.project.undoDepth = Held(r.project.undoDepth, 1, 256);
  r.imageDisplay.mode = Held<std::int16_t>(r.imageDisplay.mode, 1, 6);
  r.ik.solver = Held(r.ik.solver, 0, 2);
  // Infinity is brought down to 86400, while a negative number or a NaN becomes 0.
  for (double* d : {&r.redraw.redrawLimit, &r.redraw.noticeDelay, &r.redraw.real3, &r.redraw.interruptTime})
    *d = Held(*d, 0.0, 86400.0);
  r.objects.hueStep = Held(r.objects.hueStep, 0.0f, 1.0f);
}
