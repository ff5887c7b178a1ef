/*
 * Writes single channels, or a folder with its descendants, as self-contained 'chnl' FORMs and
 * reads them back into a channel list that need not belong to an element. The reader gathers
 * parent, sibling, name and speed setting first, creates the channel at 'head', and then fills its
 * curves from the FORMs that follow. ReadDetachedChannel takes this form or the project's own,
 * which it lends a temporary element to read into.
 */
#include "animator/files/portable_channel_forms.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/chunk_body.h"
#include "animator/files/project_state.h"
#include "animator/files/portable_curve_forms.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_stream.h"
#include "base/fourcc.h"
#include "base/string_lists.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

namespace {

// Bits 29 to 31 of a stored flag word are not taken over when a channel is read.
constexpr std::uint32_t kStoredFlagsCleared = 1u << 29 | 1u << 30 | 1u << 31;

// The curve FORMs of a value kind with the component each fills.
struct CurvePart {
  FourCC type;
  int component;
};
// Component 1 is the speed curve, which the writer leaves out for a channel without one. The
// numbers go to Channel_GetCurve, and the order of the rows is the order of the FORMs in the file.
const CurvePart kScalarParts[] = {{MakeFourCC("velo"), 1}, {MakeFourCC("data"), 0}};
const CurvePart kThreeParts[] = {
    {MakeFourCC("velo"), 1}, {MakeFourCC("xdat"), 2}, {MakeFourCC("ydat"), 3}, {MakeFourCC("zdat"), 4}};
const CurvePart kColourParts[] = {
    {MakeFourCC("rdat"), 3}, {MakeFourCC("gdat"), 4}, {MakeFourCC("bdat"), 5}, {MakeFourCC("adat"), 2}};

// Calls f with FORM type and component for each curve the kind can have. For any other value kind
// it does nothing, so such a channel is written with its header and no curves.
template <class F>
void ForParts(std::int16_t valueKind, F f) {
  auto each = [&](const auto& parts) {
    for (const CurvePart& p : parts) f(p.type, p.component);
  };
  if (valueKind == ChannelScalar) each(kScalarParts);
  else if (valueKind == ChannelThree) each(kThreeParts);
  else if (valueKind == ChannelColour) each(kColourParts);
}

bool HasVelocity(const Channel* c) {
  return (c->valueKind == ChannelScalar || c->valueKind == ChannelThree) && Channel_HasSpeedCurve(c);
}

void Write32(Strm_Stream& s, const char (&id)[5], std::uint32_t v) {
  ChunkWriteHeader(s, MakeFourCC(id), 4);
  Atlas::Strm_Write32(s, v);
}

}  // namespace

// The order of the chunks matters: ReadPortableChannel creates the channel at 'head', so version,
// parent, sibling, name and 'hvel' must come before it, and the curves after it.
void WritePortableChannel(Strm_Stream& s, const Channel* channel) {
  if (!channel) return;
  Channel* c = const_cast<Channel*>(channel);
  FormScope form(s, MakeFourCC("chnl"));
  Write32(s, "vers", 1);
  Write32(s, "parn", std::uint32_t(c->parent ? c->parent->id : 0));
  const Channel* previous = Channel_Previous(c);
  Write32(s, "sibl", std::uint32_t(previous ? previous->id : 0));
  FWStr<255> name;
  ChannelNameTable().Get(c->nameIndex, name);
  // A length byte, the name, and a filler byte where needed to make the body even: "abc" takes 1 +
  // 3 = 4 bytes, "ab" takes 1 + 2 + 1 = 4.
  ChunkWriteHeader(s, MakeFourCC("name"), 1 + name.Length() + (name.Length() % 2 == 0 ? 1 : 0));
  Atlas::Strm_Write8(s, std::uint8_t(name.Length()));
  if (name.Length()) s.Write(name.Data(), name.Length());
  if (name.Length() % 2 == 0) Atlas::Strm_Write8(s, 0);
  const bool velocity = HasVelocity(c);
  if (velocity) Write32(s, "hvel", 1);
  const CurveBlock* main = Channel_GetMainCurve(c);
  std::int32_t keys = 0;
  for (const CurveKey* k = main ? main->firstKey : nullptr; k; k = NextKey(k)) ++keys;
  // Nine 32-bit words. The second is always 0, and the last tells a name from the shared table (1)
  // from one the user gave (-1).
  ChunkWriteHeader(s, MakeFourCC("head"), 36);
  for (std::uint32_t word : {std::uint32_t(c->id), 0u, std::uint32_t(std::int32_t(c->valueKind)),
                             std::uint32_t(std::int32_t(c->group)), std::uint32_t(std::int32_t(c->selection)),
                             c->flags, std::uint32_t(std::int32_t(main ? main->type : 0)), std::uint32_t(keys),
                             c->nameIndex >= 1 ? 1u : 0xFFFFFFFFu})
    Atlas::Strm_Write32(s, word);
  ForParts(c->valueKind, [&](FourCC type, int component) {
    if (component == 1 && !velocity) return;
    if (const CurveBlock* curve = Channel_GetCurve(c, component)) WritePortableCurve(s, type, curve);
  });
  if (c->valueKind == ChannelColour && Channel_HasAlpha(c)) Write32(s, "alfa", 1);
  form.Complete();
}

Channel* ReadPortableChannel(Strm_Stream& s, std::uint32_t size, Channel*& list) {
  std::int32_t version = 0, parentId = 0, siblingId = 0;
  bool velocity = false;
  FWStr<255> name;
  Channel* channel = nullptr;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm()) {
      // Without a channel the value kind is unknown, so a curve FORM ahead of 'head' is passed
      // over.
      if (!channel) return;
      ForParts(channel->valueKind, [&](FourCC type, int component) {
        if (type != c.formType) return;
        CurveBlock* curve = Channel_GetCurve(channel, component);
        if (!curve) return;
        ReadPortableCurve(b, c.size, curve);
        // The portable form carries no check of its own: a key of no number
        // is refused here as the project's channel form refuses it.
        RefuseNonFiniteKeys(*curve);
      });
      return;
    }
    switch (c.id) {
      case MakeFourCC("vers"): version = std::int32_t(Atlas::Strm_Read32(b)); break;
      case MakeFourCC("parn"): parentId = std::int32_t(Atlas::Strm_Read32(b)); break;
      case MakeFourCC("sibl"): siblingId = std::int32_t(Atlas::Strm_Read32(b)); break;
      // Only the low 16 bits are compared.
      case MakeFourCC("hvel"): velocity = (Atlas::Strm_Read32(b) & 0xFFFFu) == 1; break;
      case MakeFourCC("name"): {
        // One byte of length cannot exceed the 255 characters the string holds. A filler byte
        // after the name is left unread in the chunk.
        const std::uint8_t length = Atlas::Strm_Read8(b);
        name.SetLength(length);
        if (length) b.Read(name.Data(), length);
        break;
      }
      case MakeFourCC("head"): {
        if (channel) break;  // one channel per FORM
        ChannelDeclaration d;
        d.id = std::int32_t(Atlas::Strm_Read32(b));
        Atlas::Strm_Read32(b);  // the auxiliary word, which no channel keeps
        std::uint32_t flags = 0;
        // Before 'vers' 1 the header's small fields were 16 bits wide.
        if (version >= 1) {
          d.valueKind = std::int16_t(Atlas::Strm_Read32(b));
          d.group = std::int16_t(Atlas::Strm_Read32(b));
          d.selection = std::int16_t(Atlas::Strm_Read32(b));
          flags = Atlas::Strm_Read32(b);
          d.interpolation = std::int32_t(Atlas::Strm_Read32(b));
          Atlas::Strm_Read32(b);  // key count: the curve FORMs carry their own
        } else {
          d.valueKind = std::int16_t(Atlas::Strm_Read16(b));
          d.group = std::int16_t(Atlas::Strm_Read16(b));
          d.selection = std::int16_t(Atlas::Strm_Read16(b));
          flags = Atlas::Strm_Read32(b);
          d.interpolation = std::int16_t(Atlas::Strm_Read16(b));
          Atlas::Strm_Read16(b);
        }
        // A name the user gave (kind -1) stays one the user can edit.
        const std::int32_t nameKind = std::int32_t(Atlas::Strm_Read32(b));
        StringTable& names = ChannelNameTable();
        d.flags = (flags & ~kStoredFlagsCleared) | ChannelCreateUnlockedBit;
        // The sign tells the two name tables apart: shared names get a positive index, editable
        // ones a negative.
        d.nameIndex = std::int16_t(nameKind > 0 ? names.AddString(name) : -names.AddEditable(name));
        // Looked up among the channels already in the list, so a parent has to be read before its
        // children.
        d.parent = parentId ? Channel_FindById(list, parentId) : nullptr;
        d.speedOn = velocity;
        channel = Channel_Create(d);
        if (!channel) {
          // The editable name was made for this channel alone and would be left over; a shared
          // name stays in its table.
          if (d.nameIndex < 0) names.FreeEditable(d.nameIndex);
          break;
        }
        // The sibling only places it inside its parent's run: a damaged id
        // naming a channel elsewhere would split the run, and deleting the
        // parent's sub-channels would take others with them.
        Channel* sibling = list && siblingId ? Channel_FindById(list, siblingId) : nullptr;
        // The head of the list may change, which is why the caller's pointer is passed by
        // reference and set here.
        list = ChannelList_Append(list, channel, Channel_InsertionPoint(list, d.parent, sibling));
        break;
      }
      case MakeFourCC("alfa"):
        Atlas::Strm_Read32(b);
        if (channel && channel->valueKind == ChannelColour) Channel_SetAlpha(channel, true);
        break;
      default: break;
    }
  });
  // Done once after the walk, when all curves are in. Without a usable 'head' there is no channel,
  // the list is unchanged and the answer is null.
  if (channel) {
    Channel_RebuildCurve(channel);
    Channel_ResetRefCounts(list);
  }
  return channel;
}

// Relies on the descendants following their folder directly in the list. The folder goes first, so
// that its children find it as their parent when read. The run ends early if the list does.
void WritePortableChannelRun(Strm_Stream& s, const Channel* folder) {
  if (!folder) return;
  WritePortableChannel(s, folder);
  const Channel* c = folder;
  for (std::int32_t n = 0; n < folder->descendantCount && (c = Channel_Next(c)); ++n) WritePortableChannel(s, c);
}

namespace {

// The project's channel FORM has a 'hder' where the portable one has 'head'.
bool IsProjectChannelForm(Strm_Stream& s, std::uint32_t size) {
  // The walk uses up the body, so the position is put back afterwards for the reader that is
  // chosen.
  const std::uint32_t start = s.GetPosition();
  bool project = false;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream&) {
    if (c.id == MakeFourCC("hder")) project = true;
  });
  s.SetPosition(start);
  return project;
}

// The project reader places channels in an element's list: a holder of its
// own for the list's time, and the file's version as it was after.
class DetachedHolder {
 public:
  // The old version is saved before the body replaces it. The project reader then treats the FORM
  // as one of the current file version, whatever project is open.
  explicit DetachedHolder(Channel*& list) : list_(list), version_(Project_State().version) {
    Element_InitLight(&element, kKindMaterial);
    element.channels = list;
    Project_State().version = kProjectFileVersion;
  }
  ~DetachedHolder() {
    // The element goes away with this object, so channels that point to it must let go; channels
    // with another owner keep theirs.
    for (Channel* c = element.channels; c; c = Channel_Next(c))
      if (c->element == &element) c->element = nullptr;
    // Runs on an exception too: the caller's list then still gets its head back, with whatever was
    // added before the failure.
    list_ = element.channels;
    Project_State().version = version_;
  }
  DetachedHolder(const DetachedHolder&) = delete;
  DetachedHolder& operator=(const DetachedHolder&) = delete;
  Element element;

 private:
  // Refers to the caller's own pointer, which has to outlive the holder.
  Channel*& list_;
  std::int16_t version_;
};

}  // namespace

void ReadDetachedChannel(Strm_Stream& s, std::uint32_t size, Channel*& list) {
  if (!IsProjectChannelForm(s, size)) {
    ReadPortableChannel(s, size, list);
    return;
  }
  // The caller's list is brought up to date only when the holder is destroyed at the end of this
  // function.
  DetachedHolder holder(list);
  ReadChannelForm(s, size, &holder.element);
}
