/*
 * Stores sound elements as 'sndt' forms in a 'sndl' list: flags, playback values, the sound file's
 * locator and a 'cues' chunk. That chunk opens with a word for the form of its names and the
 * number of cues, followed by the element's own marker and then the cues, all in the same entry
 * layout. One name that needs the wide form switches the whole chunk to it. Reading checks the
 * count against the chunk before making room for the entries.
 */
#include "animator/files/sound_chunks.h"

#include <vector>

#include "animator/files/chunk_body.h"
#include "animator/files/element_chunks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/project_forms.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/sound_element_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// First file version whose 'bflg' bit 1 is applied to linkMode.
constexpr std::int16_t kLinkBitVersion = 3011;
constexpr std::uint32_t kCountedNames = 1000, kWideNames = 1001;
constexpr std::uint32_t kNameField = 256;
// Comes to 20 bytes, and must match what WriteEntry puts before the name, since the size check for
// the cues rests on it.
constexpr std::uint32_t kEntryValues = 4 + 8 + 8;  // object word, A, B
constexpr std::uint32_t kWideNameHead = 8;          // the wide string's 1000 and byte count
constexpr std::uint32_t kLinkBit = 1u << 1;

SoundElement* Sound(Element* e) {
  return e && Atlas::ObjectNodeKind(e) == kKindSound ? static_cast<SoundElement*>(e) : nullptr;
}

// The marker counts as well as the cues, because its name is written in the same form as theirs.
bool AnyWideName(const SoundElement& s) {
  if (NameNeedsWideForm(s.marker.name)) return true;
  for (const SoundMarker& cue : s.cues)
    if (NameNeedsWideForm(cue.name)) return true;
  return false;
}

void WriteEntry(Strm_Stream& s, const SoundMarker& m, bool wide) {
  Atlas::Strm_Write32(s, std::uint32_t(m.value));
  Atlas::Strm_WriteDouble(s, m.times[0]);
  Atlas::Strm_WriteDouble(s, m.times[1]);
  if (wide) Atlas::Strm_WriteWideString(s, m.name);
  else Atlas::Strm_WritePString(s, m.name, kNameField);
}

// The reads must follow WriteEntry's order exactly. A form that is neither 1000 nor 1001 has no
// name bytes read, and the entry gets an empty name.
void ReadEntry(Strm_Stream& b, SoundMarker& m, std::uint32_t form) {
  m.value = std::int32_t(Atlas::Strm_Read32(b));
  m.times[0] = Atlas::Strm_ReadDouble(b);
  m.times[1] = Atlas::Strm_ReadDouble(b);
  FWDynamicString name;
  if (form == kCountedNames) Atlas::Strm_ReadPString(b, name, kNameField, kNameField);
  else if (form == kWideNames) Atlas::Strm_ReadWideString(b, name, 255);
  m.name.Set(name.CString());
}

// The whole list is read before it replaces the element's: a damaged one
// leaves the cues as they were.
void ReadCues(Strm_Stream& b, SoundElement* s) {
  const std::uint32_t form = Atlas::Strm_Read32(b);
  // Each entry takes at least its values and the smallest name of its form;
  // a count read as negative is no list the writer makes and holds more
  // entries than any chunk.
  const std::uint32_t n = Atlas::Strm_Read32(b);
  // A counted entry takes 20 + 256 = 276 bytes, a wide one at least 20 + 8 = 28, and one of an
  // unknown form 20.
  const std::uint64_t smallest =
      kEntryValues + (form == kCountedNames ? kNameField : form == kWideNames ? kWideNameHead : 0);
  // The extra entry is the marker, which the count leaves out: 3 counted cues need 4 * 276 = 1104
  // bytes. The sum is done in 64 bits, so a count of 0xFFFFFFFF can't wrap round to 0 and pass.
  if ((std::uint64_t(n) + 1) * smallest > Atlas::Strm_BytesLeft(b)) throw Atlas::Strm_FormatErrorX();
  SoundMarker main;
  // Sized only after the check above, so the memory asked for is bounded by the data that is
  // really there.
  std::vector<SoundMarker> cues(static_cast<std::size_t>(n));
  ReadEntry(b, main, form);
  for (SoundMarker& cue : cues) ReadEntry(b, cue, form);
  // Nothing in the element changes until every entry has been read; an exception before this point
  // drops the local copies.
  s->marker = std::move(main);
  s->cues = std::move(cues);
}

}  // namespace

void WriteSoundElement(Strm_Stream& s, Element* e) {
  SoundElement* k = Sound(e);
  if (!k) return;
  FormScope form(s, MakeFourCC("sndt"));
  std::uint32_t flags = CommonFlagWord(k);
  if (k->linkMode & std::int32_t(kLinkBit)) flags |= kLinkBit;
  WriteChunkU32(s, MakeFourCC("bflg"), flags);
  WriteChunkU32(s, MakeFourCC("sflg"), std::uint32_t(k->sflg));
  WriteNameChunks(s, k);
  WriteChunkDouble(s, MakeFourCC("time"), k->startTime);
  WriteChunkU16(s, MakeFourCC("volm"), std::uint16_t(k->volm));
  WriteChunkU16(s, MakeFourCC("rate"), std::uint16_t(k->rate));
  WriteChunkU16(s, MakeFourCC("trak"), std::uint16_t(k->trak));
  WriteChunkU16(s, MakeFourCC("chan"), std::uint16_t(k->chan));
  WriteLocatorForm(s, MakeFourCC("file"), k->file);
  // Settled before the chunk is opened, because its first word already names the form.
  const bool wide = AnyWideName(*k);
  // A scope is used here in place of a header with a fixed size, since wide names make the length
  // depend on the text.
  ChunkScope cues(s, MakeFourCC("cues"));
  Atlas::Strm_Write32(s, wide ? kWideNames : kCountedNames);
  // The marker is not in this number, though it is always written first.
  Atlas::Strm_Write32(s, std::uint32_t(k->cues.size()));
  WriteEntry(s, k->marker, wide);
  for (const SoundMarker& cue : k->cues) WriteEntry(s, cue, wide);
  // The inner chunk is completed before the form around it.
  cues.Complete();
  form.Complete();
}

void WriteSoundList(Strm_Stream& s) { WriteElementList(s, kKindSound, MakeFourCC("sndl"), nullptr, WriteSoundElement); }

void ReadSoundElement(Strm_Stream& s, std::uint32_t size, Element* e, std::int16_t version) {
  SoundElement* k = Sound(e);
  if (!k) return;
  CommonChunkState common;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("file"))) {
      // Read into a local first, so the element keeps its old locator if the read throws.
      Atlas::FS_Locator file;
      ReadLocatorForm(b, c.size, file);
      k->file = file;
      return;
    }
    if (c.IsForm()) return;
    switch (c.id) {
      case MakeFourCC("bflg"): {
        const std::uint32_t w = Atlas::Strm_Read32(b);
        // Bit 0 is the visible state and is applied for every version, while the link bit depends
        // on the version. For older files linkMode stays as it was, and its other bits are kept in
        // either case.
        Element_SetVisible(k, w & 1u);
        if (version >= kLinkBitVersion)
          k->linkMode = (w & kLinkBit) ? k->linkMode | std::int32_t(kLinkBit) : k->linkMode & ~std::int32_t(kLinkBit);
        return;
      }
      case MakeFourCC("sflg"): k->sflg = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("time"): k->startTime = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("volm"): k->volm = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("rate"): k->rate = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("trak"): k->trak = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("chan"): k->chan = std::int16_t(Atlas::Strm_Read16(b)); return;
      case MakeFourCC("cues"): ReadCues(b, k); return;
      // Only the name chunks go to the shared reader; other unknown ids are skipped, unlike in
      // readers that pass on everything they don't handle.
      case MakeFourCC("name"):
      case MakeFourCC("unom"):
      case MakeFourCC("labl"): ReadCommonChunk(c, b, k, version, common); return;
      default: return;
    }
  });
}

void ReadSoundList(Strm_Stream& s, std::uint32_t size, std::int16_t version) {
  ReadElementList(s, size, kKindSound, MakeFourCC("sndt"),
                  [&](Strm_Stream& b, std::uint32_t bodySize, Element* e) { ReadSoundElement(b, bodySize, e, version); });
}

void SoundChunks_Register() {
  ProjectForms_Register(
      MakeFourCC("sndl"), [](Strm_Stream& s) { WriteSoundList(s); },
      [](Strm_Stream& s, std::uint32_t size, const ProjectReadContext& context) {
        ReadSoundList(s, size, context.version);
      });
}
