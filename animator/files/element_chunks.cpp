/*
 * Holds the parts of the project file's element FORMs that the kinds have in common. A kind's
 * writer goes through WriteElementList, which walks the scene and calls back per element; its
 * reader goes through ReadElementList, which creates each element and hands over the FORM body.
 * Inside a body, ReadCommonChunk takes the chunks it knows and answers false for the rest, so the
 * kind can try its own. Sub-FORM readers sit in one shared table and have to be registered before
 * a file is read. References between elements are stored as kind and index and looked up later.
 */
#include "animator/files/element_chunks.h"

#include <map>

#include "animator/files/channel_chunks.h"
#include "animator/files/project_writer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/labels.h"
#include "base/files/chunk_io.h"
#include "base/fw_string.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

constexpr std::uint32_t kPrimVersion = 1000;

// The table is built on first use, so a registration made while other statics are being set up
// still finds it.
std::map<FourCC, ElementSubFormReader>& SubForms() {
  static std::map<FourCC, ElementSubFormReader> readers;
  return readers;
}

std::int32_t KindOf(const Element* e) { return Atlas::ObjectNodeKind(e); }

}  // namespace

bool NameNeedsWideForm(const FWString& name) {
  // The cast matters: where char is signed, a byte such as 0xE9 would be negative and never reach
  // 0x80.
  for (std::uint32_t i = 0; i < name.Length(); ++i)
    if (std::uint8_t(name.Data()[i]) >= 0x80) return true;
  return false;
}

// The world's bit 1 is also the locked bit of other kinds. There is no clash, because the two flag
// word functions leave locking out for the world.
std::int32_t FlagBit2Position(std::int32_t kind) {
  switch (kind) {
    case kKindCamera: return 8;
    case kKindLight: return 6;
    case kKindGroup:
    case kKindEffector:
    case kKindForce:
    case kKindSmoke: return 4;
    case kKindLightingStage:
    case kKindIKHandle:
    case kKindMaterial:
    case kKindModelFile: return 2;
    case kKindWorld: return 1;
    default: return 0;
  }
}

void WriteChunkU32(Strm_Stream& s, FourCC id, std::uint32_t v) {
  ChunkWriteHeader(s, id, 4);
  Atlas::Strm_Write32(s, v);
}
void WriteChunkU16(Strm_Stream& s, FourCC id, std::uint16_t v) {
  ChunkWriteHeader(s, id, 2);
  Atlas::Strm_Write16(s, v);
}
void WriteChunkDouble(Strm_Stream& s, FourCC id, double v) {
  ChunkWriteHeader(s, id, 8);
  Atlas::Strm_WriteDouble(s, v);
}

// Bit 0 is visible, bit 1 locked, and flag bit 2 goes where the kind puts it. A visible, locked
// light with the flag set gives 1 + 2 + 64 = 67; a visible world with it gives 1 + 2 = 3. The
// caller's kindBits are or'ed in unchecked, so they must keep clear of these positions.
std::uint32_t CommonFlagWord(const Element* element, std::uint32_t kindBits) {
  const std::int32_t kind = KindOf(element);
  std::uint32_t word = kindBits;
  if (Element_IsVisible(element)) word |= 1u;
  if (kind != kKindWorld && kind != kKindSound && Element_IsLocked(element)) word |= 2u;
  if (const std::int32_t bit = FlagBit2Position(kind); bit && Element_FlagBit2(element)) word |= 1u << bit;
  return word;
}

void ApplyCommonFlagWord(Element* element, std::uint32_t word) {
  const std::int32_t kind = KindOf(element);
  Element_SetVisible(element, word & 1u);
  if (kind != kKindWorld && kind != kKindSound) Element_SetLocked(element, word & 2u);
  // The shift binds before the mask, so this tests the single bit at the kind's position. A kind
  // with position 0 keeps the flag it has.
  if (const std::int32_t bit = FlagBit2Position(kind)) Element_SetFlagBit2(element, word >> bit & 1u);
}

void WriteNameFieldChunks(Strm_Stream& s, const FWString& name, std::uint32_t fieldSize) {
  // The header announces the whole field whatever the length of the name, so the string call must
  // be given the same fieldSize.
  ChunkWriteHeader(s, MakeFourCC("name"), fieldSize);
  Atlas::Strm_WritePString(s, name, fieldSize);
  if (NameNeedsWideForm(name)) {
    ChunkScope unom(s, MakeFourCC("unom"));
    Atlas::Strm_WriteWideString(s, name);
    unom.Complete();
  }
}

bool ReadNameFieldChunk(const ProjectChunk& c, Strm_Stream& b, std::uint32_t fieldSize, FWString& name,
                        bool& wideNameRead) {
  if (c.id == MakeFourCC("name")) {
    // The chunk still counts as handled; returning false would offer it to the caller as unknown.
    if (wideNameRead) return true;
    FWDynamicString read;
    // Never asks for more than the chunk holds: with a field of 32, a chunk of 20 bytes is read as
    // 20 and one of 40 as 32.
    Atlas::Strm_ReadPString(b, read, fieldSize, c.size < fieldSize ? c.size : fieldSize);
    name = read;
    return true;
  }
  if (c.id != MakeFourCC("unom")) return false;
  FWDynamicString read;
  // When the wide string cannot be read, the name and the flag stay as they are, so a plain 'name'
  // before or after it still counts.
  if (Atlas::Strm_ReadWideString(b, read, fieldSize - 1)) {
    name = read;
    wideNameRead = true;
  }
  return true;
}

void WriteNameChunks(Strm_Stream& s, const Element* element) {
  FWDynamicString name;
  Element_GetName(element, name);
  WriteNameFieldChunks(s, name, 32);
  ChunkWriteHeader(s, MakeFourCC("labl"), 4);
  Atlas::Strm_Write32(s, std::uint32_t(Element_GetLabel(element)));
}

void WriteCommonChunks(Strm_Stream& s, const Element* element, const CommonChunkOptions& options) {
  ChunkWriteHeader(s, MakeFourCC("bflg"), 4);
  Atlas::Strm_Write32(s, CommonFlagWord(element, options.kindFlagBits));
  Element* source = nullptr;
  std::int32_t value3 = 0;
  Element_GetDeformLinks(element, &source, nullptr, &value3, nullptr);
  // An element without a source gets neither link chunk, so reading leaves its link values
  // untouched.
  if (source) {
    ChunkWriteHeader(s, MakeFourCC("flst"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(ModelFileNumber(source)));
    // Only the id differs between effectors and other kinds; ReadCommonChunk treats both ids
    // alike.
    ChunkWriteHeader(s, KindOf(element) == kKindEffector ? MakeFourCC("alst") : MakeFourCC("glst"), 4);
    Atlas::Strm_Write32(s, std::uint32_t(value3));
  }
  WriteNameChunks(s, element);
  if (options.rotationOrder) {
    ChunkWriteHeader(s, MakeFourCC("rord"), 2);
    Atlas::Strm_Write16(s, std::uint16_t(Element_GetRotationMode(element)));
  }
  if (options.box) {
    ChunkWriteHeader(s, MakeFourCC("xtnt"), 48);
    for (int i = 0; i < 6; ++i) Atlas::Strm_WriteDouble(s, options.box[i]);
  }
}

// The state belongs to one element: pass the same object for each chunk of its FORM and a fresh
// one for the next, or the wide-name rule would carry over to another element.
bool ReadCommonChunk(const ProjectChunk& c, Strm_Stream& b, Element* element, std::int16_t version,
                     CommonChunkState& state) {
  if (c.IsForm()) {
    if (c.formType == MakeFourCC("chll")) {
      ReadChannelList(b, c.size, element);
      return true;
    }
    auto found = SubForms().find(c.formType);
    // No reader is registered for this type; false leaves the decision to the caller.
    if (found == SubForms().end()) return false;
    found->second(b, c.size, element, version);
    return true;
  }
  switch (c.id) {
    case MakeFourCC("bflg"):
      state.flagWordRead = true;
      state.flagWord = Atlas::Strm_Read32(b);
      ApplyCommonFlagWord(element, state.flagWord);
      return true;
    case MakeFourCC("flst"): {
      const std::int32_t number = std::int32_t(Atlas::Strm_Read32(b));
      // Each link chunk passes only its own value and null for the others, so the two may come in
      // either order.
      Element_AssignLinkValues(element, nullptr, &number, nullptr, nullptr);
      return true;
    }
    case MakeFourCC("glst"):
    case MakeFourCC("alst"): {
      const std::int32_t value3 = std::int32_t(Atlas::Strm_Read32(b));
      Element_AssignLinkValues(element, nullptr, nullptr, &value3, nullptr);
      return true;
    }
    case MakeFourCC("name"): {
      // A name taken from 'unom' wins whichever comes first.
      if (state.wideNameRead) return true;
      FWDynamicString name;
      Atlas::Strm_ReadPString(b, name, 32, c.size < 32 ? c.size : 32);
      Element_SetName(element, name);
      return true;
    }
    case MakeFourCC("unom"): {
      FWDynamicString name;
      if (Atlas::Strm_ReadWideString(b, name, 255)) {
        Element_SetName(element, name);
        state.wideNameRead = true;
      }
      return true;
    }
    case MakeFourCC("labl"):
      // The stored number is mapped by file version before it is set, so it need not equal the
      // label the element ends up with.
      Element_SetLabel(element, Label_MapStored(version, std::int32_t(Atlas::Strm_Read32(b))));
      return true;
    case MakeFourCC("rord"):
      Element_SetRotationMode(element, std::int16_t(Atlas::Strm_Read16(b)));
      return true;
    case MakeFourCC("xtnt"):
      for (double& v : state.box) v = ChunkReadReal(b, version < 210);
      state.boxRead = true;
      return true;
    // WriteCommonChunks does not write 'visi' or 'lock'. They set the same states as bits 0 and 1
    // of 'bflg', so the chunk that comes last decides.
    case MakeFourCC("visi"):
      Element_SetVisible(element, ChunkReadFlag(b, int(c.size)));
      return true;
    case MakeFourCC("lock"):
      Element_SetLocked(element, ChunkReadFlag(b, int(c.size)));
      return true;
    default:
      return false;
  }
}

// Registering a type again replaces its reader. The function must not be empty, since calling an
// empty one throws when its FORM turns up.
void ElementSubForms_Register(FourCC formType, ElementSubFormReader reader) {
  SubForms()[formType] = std::move(reader);
}

void ElementSubForms_Reset() { SubForms().clear(); }

void WriteElementRef(Strm_Stream& s, const Element* element) {
  // The kind is cut to 16 bits and sign-extended, so 0xFFFF is stored as 0xFFFFFFFF.
  Atlas::Strm_Write32(s, element ? std::uint32_t(std::int32_t(std::int16_t(KindOf(element)))) : 0u);
  Atlas::Strm_Write32(s, element ? std::uint32_t(Element_IndexInKind(element)) : 0u);
}

StoredElementRef ReadElementRef(Strm_Stream& s) {
  StoredElementRef ref;
  ref.kind = std::int32_t(Atlas::Strm_Read32(s));
  ref.index = std::int32_t(Atlas::Strm_Read32(s));
  return ref;
}

Element* ResolveElementRef(const StoredElementRef& ref) {
  // Searches the scene as it is at the time of the call, so a reference to elements not loaded yet
  // has to wait as a StoredElementRef. An index of 0 or less means no element.
  return ref.index > 0 ? Element_NthOfKind(ref.kind, ref.index) : nullptr;
}

void WriteElementList(Strm_Stream& s, std::int32_t kind, FourCC listType, const std::vector<float>* prim,
                      const std::function<void(Strm_Stream&, Element*)>& writeElement) {
  if (!Element_KindHasAny(kind)) return;
  FormScope form(s, listType);
  if (prim) {
    // Two values make 4 + 2 * 4 = 12 bytes, from which ReadElementList gets its count back.
    ChunkWriteHeader(s, MakeFourCC("prim"), std::uint32_t(4 + 4 * prim->size()));
    Atlas::Strm_Write32(s, kPrimVersion);
    for (float v : *prim) Atlas::Strm_WriteFloat(s, v);
  }
  for (Element* e = Element_FirstOfKind(kind); e; e = Element_NextOfKind(e)) {
    ProjectWriteStep();
    writeElement(s, e);
  }
  form.Complete();
}

void ReadElementList(Strm_Stream& s, std::uint32_t size, std::int32_t kind, FourCC elementType,
                     const std::function<void(Strm_Stream&, std::uint32_t, Element*)>& readElement,
                     const std::function<void(const std::vector<float>&)>& readPrim) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(elementType)) {
      Element* e = Element_Create(kind);
      // Leaves only this chunk; the walk goes on with the next one.
      if (!e) return;
      // The element joins the scene before its body is read, so readElement works on one that is
      // already listed.
      Element_AddToScene(e);
      readElement(b, c.size, e);
    } else if (c.id == MakeFourCC("prim") && readPrim && c.size >= 4) {
      Atlas::Strm_Read32(b);  // record version
      // The size check above keeps the subtraction from wrapping. Size 12 gives two values, size 4
      // an empty list, and a remainder under four bytes is ignored.
      std::vector<float> values((c.size - 4) / 4);
      for (float& v : values) v = Atlas::Strm_ReadFloat(b);
      readPrim(values);
    }
  });
}
