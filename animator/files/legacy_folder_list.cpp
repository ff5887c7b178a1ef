/*
 * Reads the folder records of older lights and later regroups the light's plug-in channels under
 * them. ReadLegacyFolderList gathers ids and names; PlaceLegacyFolders does the relinking, and
 * needs the light's channel list to be complete by then. It works on a local list head, since
 * linking can change the first channel, and hands that head back to the light at the end.
 */
#include "animator/files/legacy_folder_list.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/chunk_body.h"
#include "animator/scene/element_access.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

using Atlas::MakeFourCC;

namespace {

constexpr std::int32_t kPlugInFolder = 3010;
constexpr std::int32_t kFirstPlugInChannel = 30000;
constexpr std::int16_t kPlugInGroup = 10;

LegacyChannelFolder ReadFolder(Atlas::Strm_Stream& s, std::uint32_t size) {
  LegacyChannelFolder folder;
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (c.id == MakeFourCC("flch")) {
      folder.id = std::int32_t(Atlas::Strm_Read32(b));
    } else if (c.id == MakeFourCC("flnm") && c.size > 0) {
      // The length byte counts toward the chunk size: a chunk of 6 bytes holds a name of at most 5
      // characters.
      const std::uint32_t length = Atlas::Strm_Read8(b);
      if (length > c.size - 1) throw Atlas::Strm_FormatErrorX();
      folder.name.assign(length, '\0');
      if (length) b.Read(folder.name.data(), length);
    }
  });
  return folder;
}

Channel* NewFolder(Element* light, std::int32_t id, Channel* parent, std::int16_t nameIndex) {
  ChannelDeclaration d = LightChannelDeclaration(light, ChannelFolder, id, parent, kPlugInGroup, 1, nullptr, 0, 0, false);
  if (nameIndex) d.nameIndex = nameIndex;
  return Channel_Create(d);
}

// The list with `chain` linked in just before `before` (at the end without
// one).
Channel* LinkBefore(Channel* head, Channel* chain, Channel* before) {
  if (!before) return ChannelList_Append(head, chain, nullptr);
  // The chain becomes the front, so the old list is hung behind the chain's last channel.
  if (before == head) return ChannelList_Append(chain, head, static_cast<Channel*>(Atlas::ObjectNodeLast(chain)));
  return ChannelList_Append(head, chain, Channel_Previous(before));
}

bool OfFolder(const Channel* c, std::int32_t folder) {
  // Integer division cuts the id to its thousand: 31250 gives 31000. The id 30000 itself belongs
  // to no folder.
  return c->id > kFirstPlugInChannel && c->id / 1000 * 1000 == folder;
}

}  // namespace

void ReadLegacyFolderList(Atlas::Strm_Stream& s, std::uint32_t size, std::vector<LegacyChannelFolder>& out) {
  WalkChunks(s, size, [&](const ProjectChunk& c, Atlas::Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("flel"))) out.push_back(ReadFolder(b, c.size));
  });
}

void PlaceLegacyFolders(Element* light, const std::vector<LegacyChannelFolder>& folders) {
  if (folders.empty()) return;
  Channel* head = Element_GetChannels(light);
  Channel* top = Channel_FindById(head, kPlugInFolder);
  if (!top) {
    Channel* first = head;
    while (first && first->id < kFirstPlugInChannel) first = Channel_Next(first);
    top = NewFolder(light, kPlugInFolder, nullptr, 0);
    if (!top) return;
    head = LinkBefore(head, top, first);
    Channel_ResetRefCounts(head);
  }
  for (const LegacyChannelFolder& f : folders) {
    // The channels of the folder's thousand, less those inside another of
    // them, which come along with it.
    std::vector<Channel*> members;
    // Members are gathered before a move, as moving relinks the list walked here. A channel that
    // is an ancestor of folder 3010 stays out, or it would end up inside its own run.
    for (Channel* c = head; c; c = Channel_Next(c))
      if (OfFolder(c, f.id) && !(c->parent && OfFolder(c->parent, f.id)) && !Channel_HasAncestor(top, c))
        members.push_back(c);
    // A record repeating an id stops here: the folder made the first time has the id 31000, say,
    // and so counts as its own member.
    if (members.empty() || Channel_FindById(head, f.id)) continue;
    const std::int32_t name = ChannelNameTable().AddString(FWStr<255>(f.name.data(), std::uint32_t(f.name.size())));
    Channel* folder = NewFolder(light, f.id, top, std::int16_t(name));
    if (!folder) continue;
    head = ChannelList_Append(head, folder, Channel_RunEnd(top));
    Channel_ResetRefCounts(head);
    for (Channel* m : members) {
      // Asked anew for each member, after the last one got its parent, so members keep their list
      // order.
      Channel* after = Channel_RunEnd(folder);
      head = ChannelList_MoveBlock(head, m);
      head = ChannelList_Append(head, m, after);
      m->parent = folder;
      Channel_ResetRefCounts(head);
    }
  }
  Element_SetChannels(light, head);
}
