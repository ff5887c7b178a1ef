/*
 * Converts a texture to and from a 'MAPT' or 'MAPR' form. File locators, the projection and the
 * shader parameters are nested forms with their own writer and reader pairs, while plain settings
 * go through a table of chunk ids and members. Reading goes by chunk id and steps to each chunk's
 * end, so order is free and unknown chunks are skipped. Short plain settings are ignored, but a
 * malformed locator or shader parameter raises Bab_FormatErrorX, leaving the texture with whatever
 * was read before it.
 */
#include "animator/translators/fact_texture_form.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "base/files/fs_locator.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;

// Written to 'vers'; the reader has no case for that chunk and does not check it.
constexpr std::int32_t kTextureVersion = 3005;
// The projection whose sizes come with shader parameters. The writer also uses it to choose the
// locator's file type and a 'shad' chunk in place of the crop.
constexpr std::int32_t kShaderProjection = 1000;
constexpr std::int32_t kReflectionClass = 2;
constexpr std::int32_t kOrdinaryClass = 1;
constexpr std::uint32_t kCropFlavourBit = 1u << 31;
constexpr std::uint32_t kProjectionVersion = 1;
// The name field has this fixed width in the file, whatever the length of the name.
constexpr std::uint32_t kNameBytes = 32;
// A parameter chunk starts with three words and the name.
constexpr std::uint32_t kParameterHead = 12 + kNameBytes;

[[noreturn]] void BadChunkSize() { throw Bab_FormatErrorX("Bad chunk size"); }

// Gives 0 once the position has reached or passed the end. A plain subtraction would wrap:
// position 100 and end 96 would give over four billion bytes.
std::uint32_t BytesLeft(Strm_ByteOrderAdapter& a, std::uint32_t end) {
  const std::uint32_t at = a.stream->GetPosition();
  return at < end ? end - at : 0;
}

// ---- Writing ---------------------------------------------------------------------

void WriteLengthAndBytes(Strm_ByteOrderAdapter& a, const std::string& text) {
  a.Write32(std::uint32_t(text.size()));
  if (!text.empty()) a.stream->Write(text.data(), std::uint32_t(text.size()));
}

// FORM `type` holding one 'lctr': the file-type word, the folders and the
// file name, each as a length and its bytes.  The folders are stored
// components (the root an empty first one); the chunk holds a locator's
// own components, in which an empty one is a step up, so they are turned
// into a locator first.
void WriteLocator(Strm_ByteOrderAdapter& a, FourCC type, std::uint32_t fileType,
                  const std::vector<std::string>& folders, const std::string& name) {
  // The file name goes last, after the folders; ReadLocator relies on this when it takes the last
  // component as the name.
  std::vector<std::string> stored = folders;
  stored.push_back(name);
  Atlas::FS_Locator locator;
  Atlas::FS_LocatorFromStored(stored, locator);
  FormWriter form(a, type);
  ChunkWriter chunk(a, MakeFourCC("lctr"));
  a.Write32(fileType);
  // The count covers the file name as well as the folders.
  a.Write32(locator.Count());
  for (std::uint32_t i = 0; i < locator.Count(); ++i) {
    const FWDynamicString& c = locator.At(i);
    WriteLengthAndBytes(a, std::string(c.Data(), c.Length()));
  }
  // The chunk lies inside the form and so is closed first.
  chunk.Close();
  form.Close();
}

// The kinds and their chunk ids. ParameterKind searches this same list for the reverse, so a new
// kind needs a case here, a higher bound there, a size in ParameterValueBytes and a branch in both
// WriteParameter and ReadParameter.
FourCC ParameterChunkId(std::int32_t kind) {
  switch (kind) {
    case 0: return MakeFourCC("REAL");
    case 1: return MakeFourCC("SINT");
    case 2: return MakeFourCC("UINT");
    case 3: return MakeFourCC("BOOL");
    case 4: return MakeFourCC("CRGB");
    case 5: return MakeFourCC("ARGB");
    default: return 0;
  }
}

std::int32_t ParameterKind(FourCC id) {
  for (std::int32_t kind = 0; kind <= 5; ++kind)
    if (ParameterChunkId(kind) == id) return kind;
  // Zero is a real kind, so -1 marks a chunk that is not a parameter.
  return -1;
}

// The bytes of a parameter's value after its name, by kind.
std::uint32_t ParameterValueBytes(std::int32_t kind) {
  // Four doubles for kind 0, four words for kinds 1 and 2, and for the rest one word or four
  // single bytes. ReadParameter adds the head of 44 bytes: a 'REAL' chunk needs at least 76.
  if (kind == 0) return 32;
  if (kind == 1 || kind == 2) return 16;
  return 4;
}

void WriteParameter(Strm_ByteOrderAdapter& a, const Bab_ShaderParameter& p) {
  const FourCC id = ParameterChunkId(p.kind);
  // A kind without a chunk id writes no chunk.
  if (!id) return;
  ChunkWriter chunk(a, id);
  a.Write32(std::uint32_t(p.tag));
  a.Write32(std::uint32_t(p.flags));
  a.Write32(std::uint32_t(p.reserved));
  // Starts as zeros, so a short name is padded. A name of 40 characters keeps its first 32 and
  // then has no terminating zero in the file.
  std::uint8_t name[kNameBytes] = {};
  const std::size_t length = std::min<std::size_t>(std::strlen(p.name.c_str()), kNameBytes);
  std::memcpy(name, p.name.data(), length);
  a.stream->Write(name, kNameBytes);
  if (p.kind == 0) {
    double v[4];
    // The value is held as raw bytes. Copying it into doubles lets the adapter write each one as a
    // number in the file's byte order, and avoids reading the bytes through a pointer of another
    // type.
    std::memcpy(v, p.value, sizeof v);
    for (double d : v) a.Write64(d);
  } else if (p.kind == 1 || p.kind == 2) {
    std::uint32_t v[4];
    std::memcpy(v, p.value, sizeof v);
    for (std::uint32_t w : v) a.Write32(w);
  } else if (p.kind == 3) {
    a.Write32(p.value[0]);
  } else {
    for (int i = 0; i < 4; ++i) a.Write8(p.value[i]);
  }
  chunk.Close();
}

void WriteShaderParameters(Strm_ByteOrderAdapter& a, const Bab_Texture& t) {
  FormWriter form(a, MakeFourCC("TPRO"));
  ChunkWriter head(a, MakeFourCC("HEAD"));
  std::uint32_t identity[2];
  ShaderIdentity(t, identity);
  a.Write32(identity[0]);
  a.Write32(identity[1]);
  a.Write32(std::uint32_t(t.shaderParameters.size()));
  head.Close();
  for (const Bab_ShaderParameter& p : t.shaderParameters) WriteParameter(a, p);
  form.Close();
}

// A projection chunk: its version word, sizes from `first` on, and for a
// cylinder its axis.
void WriteProjectionChunk(Strm_ByteOrderAdapter& a, const char (&id)[5], const Bab_Texture& t, int first, int count,
                          bool withAxis) {
  ChunkWriter chunk(a, MakeFourCC(id));
  a.Write32(kProjectionVersion);
  for (int i = first; i < first + count; ++i) a.Write64(t.size[i]);
  if (withAxis) a.Write32(std::uint32_t(t.axis));
  chunk.Close();
}

void WriteProjection(Strm_ByteOrderAdapter& a, const Bab_Texture& t) {
  FormWriter form(a, MakeFourCC("mapg"));
  WriteWordChunk(a, MakeFourCC("TYPE"), std::uint32_t(t.projection));
  // Projections 1 and 4 share a chunk layout, so only the 'TYPE' word tells them apart. Any value
  // without a case writes 'TYPE' alone.
  switch (t.projection) {
    case 1:
    case 4: WriteProjectionChunk(a, "TFLT", t, 0, 3, false); break;
    case 2: WriteProjectionChunk(a, "TCYL", t, 0, 4, true); break;
    case 3: WriteProjectionChunk(a, "TSPE", t, 0, 4, false); break;
    case kShaderProjection:
      // Takes size[1] to size[3], not the first three. ReadProjection must pass the same start and
      // count, or the values would land in other members.
      WriteProjectionChunk(a, "TPRC", t, 1, 3, false);
      WriteShaderParameters(a, t);
      break;
    default: break;
  }
  form.Close();
}

// ---- Reading ---------------------------------------------------------------------

std::string ReadLengthAndBytes(Strm_ByteOrderAdapter& a, std::uint32_t end) {
  if (BytesLeft(a, end) < 4) BadChunkSize();
  const std::uint32_t length = a.Read32();
  // Tested before the string is made, so a length of 4000000000 with 12 bytes left raises instead
  // of allocating.
  if (length > BytesLeft(a, end)) BadChunkSize();
  std::string text(length, '\0');
  if (length) a.stream->Read(text.data(), length);
  return text;
}

// The 'lctr' of a locator FORM: the last component is the file name.
void ReadLocator(Strm_ByteOrderAdapter& a, std::uint32_t end, std::vector<std::string>& folders, std::string& name) {
  FormChunkIterator chunk(a, end);
  while (chunk.Next()) {
    if (chunk.id == MakeFourCC("lctr")) {
      const std::uint32_t chunkEnd = chunk.ChunkEnd();
      // Room for the file-type word and the count.
      if (chunk.size < 8) BadChunkSize();
      a.Read32();  // the file type follows from the projection
      const std::uint32_t count = a.Read32();
      Atlas::FS_Locator locator;
      // The count needs no limit of its own: each component takes at least the 4 bytes of its
      // length, so one that is too large raises as soon as the chunk runs out.
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::string c = ReadLengthAndBytes(a, chunkEnd);
        locator.Append(FWDynamicString(std::uint32_t(c.size()), c.data()));
      }
      // Undoes the conversion in WriteLocator: back to stored components, of which the last is
      // split off as the name. A locator without components gives an empty name and no folders.
      std::vector<std::string> components = Atlas::FS_StoredComponents(locator);
      name = components.empty() ? std::string() : components.back();
      if (!components.empty()) components.pop_back();
      folders = std::move(components);
    }
    a.stream->SetPosition(chunk.ChunkEnd());
  }
}

void ReadParameter(Strm_ByteOrderAdapter& a, std::int32_t kind, std::uint32_t size, Bab_ShaderParameter& p) {
  // One test covers the head and the value, so the reads below need none. Unlike a short setting,
  // a short parameter raises.
  if (size < kParameterHead + ParameterValueBytes(kind)) BadChunkSize();
  p.kind = kind;
  p.tag = std::int32_t(a.Read32());
  p.flags = std::int32_t(a.Read32());
  p.reserved = std::int32_t(a.Read32());
  // One byte more than the field, kept at zero, ends a name that fills all 32 bytes.
  char name[kNameBytes + 1] = {};
  a.stream->Read(name, kNameBytes);
  p.name = name;
  if (kind == 0) {
    double v[4];
    for (double& d : v) d = a.ReadDouble();
    std::memcpy(p.value, v, sizeof v);
  } else if (kind == 1 || kind == 2) {
    std::uint32_t v[4];
    for (std::uint32_t& w : v) w = a.Read32();
    std::memcpy(p.value, v, sizeof v);
  } else if (kind == 3) {
    p.value[0] = std::uint8_t(a.Read32());
  } else {
    for (int i = 0; i < 4; ++i) p.value[i] = a.Read8();
  }
}

void ReadShaderParameters(Strm_ByteOrderAdapter& a, std::uint32_t end, Bab_Texture& t) {
  FormChunkIterator chunk(a, end);
  while (chunk.Next()) {
    if (chunk.id == MakeFourCC("HEAD") && chunk.size >= 8) {
      // Only the two identity words are read. The count that the writer puts after them is not
      // used; the parameters are taken chunk by chunk up to the form's end.
      std::uint32_t identity[2];
      identity[0] = a.Read32();
      identity[1] = a.Read32();
      SetShaderIdentity(t, identity);
    } else if (const std::int32_t kind = ParameterKind(chunk.id); kind >= 0) {
      Bab_ShaderParameter p;
      ReadParameter(a, kind, chunk.size, p);
      // Appended to what the texture already holds, so the list must be empty beforehand if it is
      // to match the file.
      t.shaderParameters.push_back(std::move(p));
    }
    a.stream->SetPosition(chunk.ChunkEnd());
  }
}

void ReadSizes(Strm_ByteOrderAdapter& a, std::uint32_t size, Bab_Texture& t, int first, int count, bool withAxis) {
  // The version word, eight bytes per size and perhaps the axis: 28 bytes for 'TFLT', 40 for
  // 'TCYL'. A shorter chunk leaves both the sizes and the axis as they were.
  if (size < 4 + 8 * std::uint32_t(count) + (withAxis ? 4 : 0)) return;
  // Steps over the version word, whose value is not checked.
  a.Read32();
  for (int i = first; i < first + count; ++i) t.size[i] = a.ReadDouble();
  if (withAxis) t.axis = std::int32_t(a.Read32());
}

// The chunk's id, not the 'TYPE' word, decides which sizes are filled, so 'TYPE' may come before
// or after them.
void ReadProjection(Strm_ByteOrderAdapter& a, std::uint32_t end, Bab_Texture& t) {
  FormChunkIterator chunk(a, end);
  while (chunk.Next()) {
    const FourCC id = chunk.id;
    if (id == MakeFourCC("TYPE") && chunk.size >= 4) t.projection = std::int32_t(a.Read32());
    else if (id == MakeFourCC("TFLT")) ReadSizes(a, chunk.size, t, 0, 3, false);
    else if (id == MakeFourCC("TCYL")) ReadSizes(a, chunk.size, t, 0, 4, true);
    else if (id == MakeFourCC("TSPE")) ReadSizes(a, chunk.size, t, 0, 4, false);
    else if (id == MakeFourCC("TPRC")) ReadSizes(a, chunk.size, t, 1, 3, false);
    else if (chunk.IsForm(MakeFourCC("TPRO"))) ReadShaderParameters(a, chunk.ChunkEnd(), t);
    a.stream->SetPosition(chunk.ChunkEnd());
  }
}

// A word, a double, three doubles or a falloff axis of the texture by chunk
// id.
struct TextureField {
  // An entry sets one of the three pointers or an axis. The axis defaults to -1 because 0 is a
  // valid one.
  FourCC id;
  std::int32_t Bab_Texture::*word = nullptr;
  float Bab_Texture::*real = nullptr;
  double (Bab_Texture::*triple)[3] = nullptr;
  int falloffAxis = -1;
};

TextureField Word(const char (&id)[5], std::int32_t Bab_Texture::*m) { return {MakeFourCC(id), m}; }
TextureField Real(const char (&id)[5], float Bab_Texture::*m) { return {MakeFourCC(id), nullptr, m}; }
TextureField Triple(const char (&id)[5], double (Bab_Texture::*m)[3]) {
  return {MakeFourCC(id), nullptr, nullptr, m};
}
TextureField Falloff(const char (&id)[5], int axis) { return {MakeFourCC(id), nullptr, nullptr, nullptr, axis}; }

// In writing order, between 'intp' and 'rpet'.
const TextureField kSettings[] = {
    Word("cmul", &Bab_Texture::colorMultiplier), Word("pfab", &Bab_Texture::channel),
    Word("ccnl", &Bab_Texture::channelCount),    Triple("orig", &Bab_Texture::centre),
    Triple("oset", &Bab_Texture::centreOffset),  Triple("rota", &Bab_Texture::rotation),
    Real("bscl", &Bab_Texture::bumpAmplitude),   Real("dscl", &Bab_Texture::displacementScale),
    Real("dsea", &Bab_Texture::displacementOffset), Real("opac", &Bab_Texture::opacity),
    Falloff("falx", 0),                          Falloff("faly", 1),
    Falloff("falz", 2),
};
// These two are kept out of kSettings because they are written elsewhere: the length after 'rpet',
// the velocity only for textures that are not of the reflection class. FindField includes them for
// reading.
const TextureField kSequenceLength = Word("ittl", &Bab_Texture::sequenceLength);
const TextureField kVelocity = Triple("velo", &Bab_Texture::velocity);

void WriteField(Strm_ByteOrderAdapter& a, const TextureField& f, const Bab_Texture& t) {
  if (f.word) WriteWordChunk(a, f.id, std::uint32_t(t.*f.word));
  else if (f.real) WriteRealChunk(a, f.id, double(t.*f.real));
  else if (f.triple) WriteRealsChunk(a, f.id, t.*f.triple, 3);
  else WriteRealChunk(a, f.id, t.falloff[f.falloffAxis]);
}

void ReadField(Strm_ByteOrderAdapter& a, const TextureField& f, std::uint32_t size, Bab_Texture& t) {
  // The size is tested with the kind of field: a word needs 4 bytes, a real 8, a triple 24. A
  // chunk that is too short changes nothing.
  if (f.word && size >= 4) t.*f.word = std::int32_t(a.Read32());
  else if (f.real && size >= 8) t.*f.real = float(a.ReadDouble());
  else if (f.triple && size >= 24)
    for (double& v : t.*f.triple) v = a.ReadDouble();
  else if (f.falloffAxis >= 0 && size >= 8) t.falloff[f.falloffAxis] = a.ReadDouble();
}

const TextureField* FindField(FourCC id) {
  for (const TextureField& f : kSettings)
    if (f.id == id) return &f;
  for (const TextureField* f : {&kSequenceLength, &kVelocity})
    if (f->id == id) return f;
  return nullptr;
}

}  // namespace

// The map class is stored only as the form's type. Any class other than the reflection class gives
// 'MAPT', and reads back as the ordinary class.
FourCC FactTextureFormType(const Bab_Texture& t) {
  return MakeFourCC(t.mapClass == kReflectionClass ? "MAPR" : "MAPT");
}

void WriteFactTexture(Strm_ByteOrderAdapter& a, const Bab_Texture& t) {
  FormWriter form(a, FactTextureFormType(t));
  const bool shader = t.projection == kShaderProjection;
  const std::uint32_t fileType = shader ? MakeFourCC("TWPS") : 0;
  // A texture without an image name has no 'file' form, and further down no 'shad' or crop chunk
  // either.
  if (!t.imageName.empty()) WriteLocator(a, MakeFourCC("file"), fileType, t.imageFolders, t.imageName);
  if (!t.alphaImageName.empty())
    WriteLocator(a, MakeFourCC("falp"), fileType, t.alphaImageFolders, t.alphaImageName);
  WriteWordChunk(a, MakeFourCC("vers"), std::uint32_t(kTextureVersion));
  {
    ChunkWriter chunk(a, MakeFourCC("flag"));
    a.Write32(t.flags);
    a.Write32(0);
    chunk.Close();
  }
  WriteWordChunk(a, MakeFourCC("mflg"), t.mapFlags);
  {
    ChunkWriter chunk(a, MakeFourCC("intp"));
    // A fixed word that the reader passes over.
    a.Write16(0);
    chunk.Close();
  }
  for (const TextureField& f : kSettings) WriteField(a, f, t);
  {
    ChunkWriter chunk(a, MakeFourCC("rpet"));
    a.Write16(std::uint16_t(t.wrapU));
    a.Write16(std::uint16_t(t.wrapV));
    chunk.Close();
  }
  WriteField(a, kSequenceLength, t);
  {
    ChunkWriter chunk(a, MakeFourCC("mseq"));
    // Four words and a double make the 24 bytes that the reader asks for. This first word is
    // always zero, and is skipped on reading.
    a.Write32(0);
    a.Write32(std::uint32_t(t.sequenceEndOffset));
    a.Write32(std::uint32_t(t.sequenceStart));
    a.Write32(std::uint32_t(t.sequenceMode));
    a.Write64(double(t.sequenceRate));
    chunk.Close();
  }
  if (!t.imageName.empty()) {
    if (shader) {
      WriteWordChunk(a, MakeFourCC("shad"), std::uint32_t(kShaderProjection));
    } else {
      // A fixed range rather than a value of the texture; the flag bit only chooses the id. The
      // reader has no case for either id, but the bit itself comes back with 'mflg'.
      const double crop[4] = {0, 1, 0, 1};
      WriteRealsChunk(a, MakeFourCC((t.mapFlags & kCropFlavourBit) ? "cro2" : "crop"), crop, 4);
    }
  }
  if (t.mapClass != kReflectionClass) WriteField(a, kVelocity, t);
  WriteProjection(a, t);
  form.Close();
}

void ReadFactTexture(Strm_ByteOrderAdapter& a, std::uint32_t end, FourCC formType, Bab_Texture& t) {
  t.mapClass = formType == MakeFourCC("MAPR") ? kReflectionClass : kOrdinaryClass;
  FormChunkIterator chunk(a, end);
  while (chunk.Next()) {
    const FourCC id = chunk.id;
    const std::uint32_t size = chunk.size;
    if (chunk.IsForm(MakeFourCC("file"))) ReadLocator(a, chunk.ChunkEnd(), t.imageFolders, t.imageName);
    else if (chunk.IsForm(MakeFourCC("falp"))) ReadLocator(a, chunk.ChunkEnd(), t.alphaImageFolders, t.alphaImageName);
    else if (chunk.IsForm(MakeFourCC("mapg"))) ReadProjection(a, chunk.ChunkEnd(), t);
    else if (id == MakeFourCC("flag") && size >= 4) t.flags = a.Read32();
    else if (id == MakeFourCC("mflg") && size >= 4) t.mapFlags = a.Read32();
    else if (id == MakeFourCC("rpet") && size >= 4) {
      // The cast to a signed 16-bit value restores the sign: -1 is written as 65535 and read as -1
      // again.
      t.wrapU = std::int16_t(a.Read16());
      t.wrapV = std::int16_t(a.Read16());
    } else if (id == MakeFourCC("mseq") && size >= 24) {
      a.Read32();
      t.sequenceEndOffset = std::int32_t(a.Read32());
      t.sequenceStart = std::int32_t(a.Read32());
      t.sequenceMode = std::int32_t(a.Read32());
      t.sequenceRate = float(a.ReadDouble());
    } else if (const TextureField* f = FindField(id)) {
      ReadField(a, *f, size, t);
    }
    // Reading resumes at the chunk's end even when a field used fewer bytes, such as 'flag', where
    // the second word stays unread.
    a.stream->SetPosition(chunk.ChunkEnd());
  }
}

}  // namespace BabelLib
