// The shader parameter set: its stream form, packed block and operations.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "animator/plugin_host/shader_parameters.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"
#include "base/files/fs_exceptions.h"
#include "base/platform_text.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;

namespace {

constexpr FourCC kARGB = MakeFourCC("ARGB"), kCRGB = MakeFourCC("CRGB"), kBOOL = MakeFourCC("BOOL"),
                 kPOPU = MakeFourCC("POPU"), kREAL = MakeFourCC("REAL"), kUREL = MakeFourCC("UREL"),
                 kSINT = MakeFourCC("SINT"), kUINT = MakeFourCC("UINT"), kCUST = MakeFourCC("CUST");

// Name, id, kind and the value field: the least an entry takes in a stream.
constexpr std::uint32_t kEntryRecordBytes = 32 + 4 + 4 + 12;

bool IsColour(FourCC k) { return k == kARGB || k == kCRGB; }
bool IsReal(FourCC k) { return k == kREAL || k == kUREL; }
// Popups are left out because they hold one number and popupWord, not three numbers, and are
// handled apart.
bool IsWhole(FourCC k) { return k == kSINT || k == kUINT; }

// The value is narrowed to float first, so 1.0 gives 0x3F800000.
std::uint32_t FloatBits(double v) { return std::bit_cast<std::uint32_t>(float(v)); }

// Stores the high byte first whatever the machine's own order: 0x01020304 becomes 01 02 03 04.
void PutBig(std::uint8_t* at, std::uint32_t w) {
  for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(w >> (24 - 8 * i));
}

// Each branch writes exactly 12 bytes, padding with zeros, and custom data follows its 12.
// ReadEntry consumes the same fields in the same order, so the two must change together.
void WriteValueField(Atlas::Strm_Stream& s, const ShaderParameter& e) {
  if (IsColour(e.kind)) {
    for (int i = 0; i < 3; ++i) Atlas::Strm_Write16(s, e.colour[std::size_t(i)]);
    // A colour without alpha stores 0 here even if memory holds another alpha; ReadEntry clears it
    // likewise.
    Atlas::Strm_Write16(s, e.kind == kARGB ? e.colour[3] : 0);
    Atlas::Strm_Write32(s, 0);
  } else if (e.kind == kBOOL) {
    Atlas::Strm_Write32(s, std::uint32_t(e.whole[0]));
    Atlas::Strm_Write32(s, 0);
    Atlas::Strm_Write32(s, 0);
  } else if (e.kind == kPOPU) {
    Atlas::Strm_Write32(s, std::uint32_t(e.whole[0]));
    Atlas::Strm_Write16(s, e.popupWord);
    for (int i = 0; i < 3; ++i) Atlas::Strm_Write16(s, 0);
  } else if (IsReal(e.kind)) {
    // The doubles go out as 32-bit floats, so 0.1 reads back as the nearest float, not the same
    // double.
    for (double d : e.real) Atlas::Strm_WriteFloat(s, float(d));
  } else if (IsWhole(e.kind)) {
    for (std::int32_t n : e.whole) Atlas::Strm_Write32(s, std::uint32_t(n));
  } else if (e.kind == kCUST) {
    Atlas::Strm_Write32(s, e.custom.Kind());
    Atlas::Strm_Write32(s, 0);
    // A nonzero word announces the custom data; ReadEntry reads none after a 0.
    Atlas::Strm_Write32(s, 1);
    e.custom.Write(s);
  } else {
    for (int i = 0; i < 3; ++i) Atlas::Strm_Write32(s, 0);
  }
}

void WriteEntry(Atlas::Strm_Stream& s, const ShaderParameter& e) {
  s.Write(e.name.data(), std::uint32_t(e.name.size()));
  Atlas::Strm_Write32(s, e.id);
  Atlas::Strm_Write32(s, e.kind);
  WriteValueField(s, e);
}

void ReadEntry(Atlas::Strm_Stream& s, ShaderParameter& e) {
  s.Read(e.name.data(), std::uint32_t(e.name.size()));
  e.id = Atlas::Strm_Read32(s);
  e.kind = Atlas::Strm_Read32(s);
  // The kind decides how the next bytes are read, so it is checked before any of them.
  if (!IsShaderParameterKind(e.kind)) throw Atlas::Strm_FormatErrorX();
  if (IsColour(e.kind)) {
    for (std::uint16_t& c : e.colour) c = Atlas::Strm_Read16(s);
    if (e.kind == kCRGB) e.colour[3] = 0;
    Atlas::Strm_Read32(s);
  } else if (e.kind == kBOOL) {
    e.whole[0] = std::int32_t(Atlas::Strm_Read32(s));
    Atlas::Strm_Read32(s);
    Atlas::Strm_Read32(s);
  } else if (e.kind == kPOPU) {
    e.whole[0] = std::int32_t(Atlas::Strm_Read32(s));
    e.popupWord = Atlas::Strm_Read16(s);
    for (int i = 0; i < 3; ++i) Atlas::Strm_Read16(s);
  } else if (IsReal(e.kind)) {
    for (double& d : e.real) d = Atlas::Strm_ReadFloat(s);
  } else if (IsWhole(e.kind)) {
    for (std::int32_t& n : e.whole) n = std::int32_t(Atlas::Strm_Read32(s));
  } else {
    // Only custom values reach this branch, the kind test having refused unknown kinds. Reset
    // receives the stored custom kind before the data is read.
    e.custom.Reset(Atlas::Strm_Read32(s));
    Atlas::Strm_Read32(s);
    if (Atlas::Strm_Read32(s) != 0) e.custom.Read(s);
  }
}

// Rounds down, not toward zero: -2.5 gives -3. The low bound must itself fit 32 bits, since it is
// cast as it stands.
std::int32_t ClampedFloor(double d, double low) {
  const double f = std::floor(d);
  // The comparison is negated because NaN fails every ordering test.
  if (!(f >= low)) return std::int32_t(low);  // also NaN
  if (f > double(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(f);
}

// Compares the headers and the number of entries only; callers compare kinds entry by entry.
bool SameLayout(const ShaderParameterSet& a, const ShaderParameterSet& b) {
  return a.header1 == b.header1 && a.header2 == b.header2 && a.entries.size() == b.entries.size();
}

// Calls word(w) for each word after the identification words and custom(e)
// for each custom entry's place.
template <class Word, class Custom>
void LayOut(const ShaderParameterSet& set, Word word, Custom custom) {
  // Consecutive switches share one word, the first in the top bit: on, off, on gives 0xA0000000.
  // PackedSize and Pack both use this walk, so the size counted and the bytes written follow the
  // same rules.
  std::uint32_t switches = 0;
  int inRun = 0;
  const auto closeRun = [&] {
    // An empty run writes nothing, so neighbouring entries that are not switches have no word
    // between them.
    if (inRun > 0) word(switches);
    switches = 0;
    inRun = 0;
  };
  for (const ShaderParameter& e : set.entries) {
    if (e.kind == kBOOL) {
      // The 33rd switch in a row starts a new word; shifting a 32-bit value by 32 would be
      // undefined.
      if (inRun == 32) closeRun();
      if (e.whole[0] != 0) switches |= 0x80000000u >> inRun;
      ++inRun;
      continue;
    }
    // Any other kind ends the run, so a switch, a real and a switch take three words.
    closeRun();
    if (e.kind == kCUST)
      custom(e);
    else
      word(e.ShaderWord(0));
  }
  // Switches at the end of the set have no later entry to flush them.
  closeRun();
}

}  // namespace

bool IsShaderParameterKind(FourCC kind) {
  for (FourCC k : {kARGB, kBOOL, kCRGB, kCUST, kPOPU, kREAL, kSINT, kUINT, kUREL})
    if (kind == k) return true;
  return false;
}

// --- Entries ----------------------------------------------------------------

ShaderParameter ShaderParameterOf(FourCC kind, std::string_view name, std::uint32_t id) {
  ShaderParameter e;
  e.kind = kind;
  e.id = id;
  e.SetName(name);
  return e;
}

// Writes the value field alone, with any custom data, but without the name, id and kind that
// WriteEntry puts before it.
void ShaderParameter::WriteValue(Atlas::Strm_Stream& s) const { WriteValueField(s, *this); }

std::string ShaderParameter::Name() const {
  // Byte 0 is the length and the text starts at byte 1. A length read from a stream may be as high
  // as 255, so it is capped at the 31 bytes of text.
  return std::string(reinterpret_cast<const char*>(name.data()) + 1, std::min<std::size_t>(name[0], 31));
}

void ShaderParameter::SetName(std::string_view text) {
  // Clearing first keeps the tail of a longer earlier name out of the stream, which receives the
  // whole field.
  name.fill(0);
  // A string_view need not end in a null byte, so c_str() is taken from a copy.
  const std::string whole(text);
  // Cut to 31 bytes before a character that would be split.
  const std::size_t n = whole.size() > 31 ? FWCharStart(whole.c_str(), 31) : whole.size();
  name[0] = std::uint8_t(n);
  std::memcpy(name.data() + 1, text.data(), n);
}

// The result runs alpha, red, green, blue, while colour holds red, green, blue, alpha. Only each
// channel's high byte is kept, and a colour without alpha reports 255.
std::array<std::uint8_t, 4> ShaderParameter::ColourBytes() const {
  return {kind == kCRGB ? std::uint8_t(255) : std::uint8_t(colour[3] >> 8), std::uint8_t(colour[0] >> 8),
          std::uint8_t(colour[1] >> 8), std::uint8_t(colour[2] >> 8)};
}

// Multiplying by 257 repeats the byte in both halves: 255 becomes 65535 and 128 becomes 32896,
// whose high byte is 128 again, so bytes survive the round trip through ColourBytes.
void ShaderParameter::SetColourBytes(const std::array<std::uint8_t, 4>& argb) {
  colour = {std::uint16_t(argb[1] * 257), std::uint16_t(argb[2] * 257), std::uint16_t(argb[3] * 257),
            std::uint16_t(argb[0] * 257)};
}

std::uint32_t ShaderParameter::ShaderWord(int place) const {
  if (place < 0 || place > 2) return 0;
  const std::size_t at = std::size_t(place);
  if (IsColour(kind)) {
    const auto b = ColourBytes();
    // Opaque red gives 0xFFFF0000; the other two places of a colour are 0.
    return place == 0 ? std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3] : 0;
  }
  if (kind == kBOOL || kind == kPOPU) return place == 0 ? std::uint32_t(whole[0]) : 0;
  if (IsWhole(kind)) return std::uint32_t(whole[at]);
  if (IsReal(kind)) return FloatBits(real[at]);
  // A custom value has no word of its own; Pack stores its data's address instead.
  return 0;
}

void ShaderParameter::SetFromShaderWord(int place, std::uint32_t word) {
  if (place < 0 || place > 2) return;
  const std::size_t at = std::size_t(place);
  if (IsColour(kind) && place == 0) {
    SetColourBytes({std::uint8_t(word >> 24), std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word)});
  } else if (kind == kBOOL && place == 0) {
    // Any nonzero word counts as on and is stored as 1.
    whole[0] = word != 0 ? 1 : 0;
  } else if (kind == kPOPU && place == 0) {
    whole[0] = std::int32_t(word);
  } else if (IsWhole(kind)) {
    whole[at] = std::int32_t(word);
  } else if (IsReal(kind)) {
    // The word is taken as float bits and widened to double without loss.
    real[at] = std::bit_cast<float>(word);
  }
}

// --- Sets -------------------------------------------------------------------

void ShaderParameterSet::Read(Atlas::Strm_Stream& s) {
  // Reading into a local set means an exception part way leaves this set as it was.
  ShaderParameterSet read;
  read.header1 = Atlas::Strm_Read32(s);
  read.header2 = Atlas::Strm_Read32(s);
  // With 100 bytes left and 52 per record, 100 / 52 = 1, so a count of 2 is refused.
  const std::uint32_t count = Atlas::Strm_Read32(s);
  // Every entry takes at least its fixed record: a count the bytes left
  // cannot hold is refused before anything is allocated.
  if (count > 0x7FFFFFFFu || count > Atlas::Strm_BytesLeft(s) / kEntryRecordBytes) throw Atlas::Strm_FormatErrorX();
  read.entries.resize(count);
  for (ShaderParameter& e : read.entries) ReadEntry(s, e);
  *this = std::move(read);
}

bool ShaderParameterSet::ReadBytes(const std::uint8_t* bytes, std::size_t size) {
  // The stream takes a 32-bit size, and a larger one would be cut short by the cast.
  if (size > 0xFFFFFFFFu) return false;
  Atlas::Strm_MemoryStream s(const_cast<std::uint8_t*>(bytes), std::uint32_t(size));
  try {
    Read(s);
    return true;
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so it needs its own handler ahead of the general one;
    // otherwise running out of memory would be reported as bad data.
    throw;
  } catch (const std::exception&) {
    return false;
  }
}

std::uint32_t ShaderParameterSet::Write(Atlas::Strm_Stream& s) const {
  // The length is measured from the positions because custom data has no fixed size.
  const std::uint32_t start = s.GetPosition();
  Atlas::Strm_Write32(s, header1);
  Atlas::Strm_Write32(s, header2);
  Atlas::Strm_Write32(s, std::uint32_t(entries.size()));
  for (const ShaderParameter& e : entries) WriteEntry(s, e);
  return s.GetPosition() - start;
}

// Compares current values only: differing names, ids, ranges or popup words do not count as a
// difference.
bool ShaderParameterSet::Differs(const ShaderParameterSet& other) const {
  if (!SameLayout(*this, other)) return true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ShaderParameter& a = entries[i];
    const ShaderParameter& b = other.entries[i];
    if (a.kind != b.kind) return true;
    if (a.kind == kARGB && a.colour != b.colour) return true;
    // The fourth channel is skipped because it carries no meaning for a colour without alpha.
    if (a.kind == kCRGB && !std::equal(a.colour.begin(), a.colour.begin() + 3, b.colour.begin())) return true;
    if ((a.kind == kBOOL || a.kind == kPOPU || IsWhole(a.kind)) && a.whole[0] != b.whole[0]) return true;
    // Two NaNs read from the same bytes are the same value.
    if (IsReal(a.kind) && a.real[0] != b.real[0] && !(std::isnan(a.real[0]) && std::isnan(b.real[0]))) return true;
    // A custom value is the shader's own: it is never known to be unchanged.
    if (a.kind == kCUST) return true;
  }
  return false;
}

void ShaderParameterSet::CopyValuesFrom(const ShaderParameterSet& other) {
  if (this == &other || !SameLayout(*this, other)) return;
  // A matching entry is replaced whole, so its name, id and range come along with the value; an
  // entry of another kind stays as it is.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind == other.entries[i].kind) entries[i] = other.entries[i];
}

// The pointer must lead to at least 4 readable bytes. They are copied with memcpy, so they need no
// particular alignment.
bool ShaderParameterSet::SetValueByType(std::int32_t index, FourCC type, const void* value) {
  ShaderParameter* e = EntryAt(index);
  if (!e || !value) return false;
  const FourCC kind = e->kind;
  if (IsColour(kind)) {
    if (type != MakeFourCC("COLR")) return false;
    std::array<std::uint8_t, 4> argb;
    std::memcpy(argb.data(), value, 4);
    e->SetColourBytes(argb);
    return true;
  }
  if (type != MakeFourCC("LONG") && type != MakeFourCC("REAL")) return false;
  std::int32_t n = 0;
  float f = 0;
  if (type == MakeFourCC("LONG"))
    std::memcpy(&n, value, 4);
  else
    std::memcpy(&f, value, 4);
  if (IsReal(kind)) {
    const double d = type == MakeFourCC("LONG") ? double(n) : double(f);
    e->real[0] = kind == kUREL && d < 0 ? 0 : d;
    return true;
  }
  if (IsWhole(kind)) {
    // A signed parameter keeps its sign; an unsigned one stops at 0.
    const double low = kind == kSINT ? double(std::numeric_limits<std::int32_t>::min()) : 0.0;
    // A real 2.7 becomes 2 and -2.7 becomes -3 for a signed parameter; an unsigned one gets 0 for
    // the latter.
    if (type == MakeFourCC("REAL")) n = ClampedFloor(f, low);
    // A negative integer given directly has not passed through ClampedFloor, so the unsigned limit
    // is applied here.
    e->whole[0] = kind == kUINT && n < 0 ? 0 : n;
    return true;
  }
  // Switches, popups and custom values are not set through this call.
  return false;
}

FourCC ShaderParameterSet::KindOf(std::int32_t index) const {
  const ShaderParameter* e = EntryAt(index);
  return e ? e->kind : MakeFourCC("????");
}

ShaderParameter* ShaderParameterSet::EntryAt(std::int32_t index) {
  // The pointer leads into the vector and lasts only until the entries are resized or replaced.
  return index >= 0 && std::size_t(index) < entries.size() ? &entries[std::size_t(index)] : nullptr;
}

const ShaderParameter* ShaderParameterSet::EntryAt(std::int32_t index) const {
  return index >= 0 && std::size_t(index) < entries.size() ? &entries[std::size_t(index)] : nullptr;
}

std::size_t ShaderParameterSet::PackedSize() const {
  // Starts with the two header words. Two adjacent switches, a real and a custom value then add 4,
  // 4 and 8, giving 24.
  std::size_t size = 8;
  // A custom value's address is full width, as in the map's preview block.
  LayOut(*this, [&](std::uint32_t) { size += 4; }, [&](const ShaderParameter&) { size += sizeof(std::uint64_t); });
  return size;
}

// The destination must hold PackedSize() bytes; nothing here checks its length.
void ShaderParameterSet::Pack(std::uint8_t* destination) const {
  PutBig(destination, header1);
  PutBig(destination + 4, header2);
  std::uint8_t* at = destination + 8;
  LayOut(
      *this,
      [&](std::uint32_t w) {
        PutBig(at, w);
        at += 4;
      },
      [&](const ShaderParameter& e) {
        // Unlike the words, the address is stored in the machine's own byte order. The block does
        // not own the data, so it is usable only while this set's custom value keeps that data in
        // place.
        const std::uint64_t address = std::uint64_t(reinterpret_cast<std::uintptr_t>(e.custom.DataAndSize(nullptr)));
        // An address can fall at an offset such as 12, which is not a multiple of 8, so it is
        // copied as bytes.
        std::memcpy(at, &address, sizeof address);
        at += sizeof address;
      });
}

std::vector<std::uint8_t> ShaderParameterSet::Packed() const {
  std::vector<std::uint8_t> block(PackedSize());
  Pack(block.data());
  return block;
}
