// Custom channel blocks: folders, values and folder ends added at run time,
// each new channel at the end of its folder's run.
#include "animator/channels/custom_channels.h"

#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_scene.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "base/value_stack.h"

namespace {

// State shared by the calls of one block: CustomChannels_Begin fills it, Channel_AddCustom reads
// it, and the top of folders is the parent of a new channel unless the caller names another. The
// stack holds plain channel pointers, so a folder that gets deleted must come off it as well.
struct CustomBlock {
  Element* element = nullptr;
  std::int16_t group = 0;
  std::int16_t selection = 0;
  std::int32_t rootId = 0;
  std::int32_t rootAfter = 0;
  std::int16_t rootName = 0;
  std::int32_t baseId = 0;
  std::int32_t idEnd = 0;  // 0: no cap
  Atlas::ValueStack folders;  // open folder channels
};

// There is a single instance, made on first use, so a second begin overwrites the block that was
// open before.
CustomBlock& Block() {
  static CustomBlock block;
  return block;
}

struct TypeInfo {
  std::int16_t valueKind;
  std::int16_t unit;
  std::int16_t valueType;
};

// Writes to *out only when it answers true. CustomLabelEnd is not in the table, so
// Channel_AddCustom has to let it through before asking here.
bool InfoOf(std::int32_t type, TypeInfo* out) {
  switch (type) {
    case CustomLabel: *out = {ChannelFolder, 5, 0}; return true;
    case CustomReal: *out = {ChannelScalar, 5, ValueTypeDouble}; return true;
    case CustomUnsignedReal: *out = {ChannelScalar, 6, ValueTypeDouble}; return true;
    case CustomSignedInteger: *out = {ChannelScalar, 3, ValueTypeDouble}; return true;
    case CustomUnsignedInteger: *out = {ChannelScalar, 4, ValueTypeDouble}; return true;
    case CustomBoolean: *out = {ChannelScalar, 7, ValueTypeDouble}; return true;
    case CustomRGB: *out = {ChannelColour, 2, ValueTypeOpaqueColour}; return true;
    case CustomARGB: *out = {ChannelColour, 2, ValueTypeColour}; return true;
    case CustomCoordinates: *out = {ChannelThree, 5, ValueTypeThree}; return true;
    default: return false;
  }
}

Channel* OpenFolder() { return reinterpret_cast<Channel*>(Block().folders.Top()); }

// Links the channel behind `after` (as the list when it is empty), stores
// the list and recounts it.  A channel that cannot be stored is taken out
// again and deleted: left in the list uncounted, deleting its folder later
// would free it while still linked.
void Link(Channel* channel, Channel* after) {
  Element* element = Block().element;
  Channel* head = Channel_Scene().ChannelList(element);
  try {
    if (head)
      Atlas::ObjectNodeInsertAfter(after, channel);
    else
      head = channel;
    Channel_Scene().SetChannelList(element, head);
  } catch (...) {
    // When the new channel is itself the head there was no list before it, so there is nothing to
    // unlink from or recount.
    if (head != channel) Channel_ResetRefCounts(static_cast<Channel*>(Atlas::ObjectNodeUnlink(head, channel)));
    Channel_Delete(channel);
    throw;
  }
  Channel_ResetRefCounts(head);
}

// The block's root folder, made and opened when the element lacks it.
void EnsureRoot(std::int32_t interpolation) {
  CustomBlock& b = Block();
  Channel* head = Channel_Scene().ChannelList(b.element);
  // A root id of 0 means the block has no root. A root that already exists was opened by
  // CustomChannels_Begin, so pushing it here again would leave it on the stack twice.
  if (b.rootId == 0 || Channel_FindById(head, b.rootId)) return;
  ChannelDeclaration d;
  d.valueKind = ChannelFolder;
  d.id = b.rootId;
  d.group = b.group;
  d.nameIndex = b.rootName;
  d.element = b.element;
  d.unit = 5;
  d.interpolation = interpolation;
  Channel* root = Channel_Create(d);
  Channel* after = b.rootAfter ? Channel_FindById(head, b.rootAfter) : nullptr;
  Link(root, Channel_InsertionPoint(head, nullptr, after));
  // Pushed after Link has succeeded: on failure Link deletes the root, and the stack would keep a
  // pointer to it.
  b.folders.Push(reinterpret_cast<Atlas::ValueStack::Value>(root));
}

}  // namespace

void CustomChannels_Begin(Element* element, std::int16_t group, std::int16_t selection, std::int32_t rootId,
                          std::int32_t rootAfter, std::int16_t rootName, std::int32_t baseId) {
  CustomBlock& b = Block();
  // Drops folders still open from an earlier block, which may belong to another element.
  b.folders.Clear();
  b.element = element;
  b.group = group;
  b.selection = selection;
  b.rootId = rootId;
  b.rootAfter = rootAfter;
  b.rootName = rootName;
  b.baseId = baseId;
  b.idEnd = 0;
  // An existing root is opened at once, so that the first add lands inside it; a missing one waits
  // for EnsureRoot.
  if (Channel* root = rootId ? Channel_FindById(Channel_Scene().ChannelList(element), rootId) : nullptr)
    b.folders.Push(reinterpret_cast<Atlas::ValueStack::Value>(root));
}

void CustomChannels_LimitIds(std::int32_t end) { Block().idEnd = end; }

void CustomChannels_BeginAtEnd(Element* element, std::int16_t group, std::int16_t selection, std::int32_t rootId,
                               std::int16_t rootName, std::int32_t baseId) {
  CustomChannels_Begin(element, group, selection, rootId, 0, rootName, baseId);
}

std::int32_t Channel_AddCustom(std::int32_t type, const void* source, const char* name, std::int32_t interpolation,
                               bool nameIsEditable, bool speedWanted, const void* defaultValue,
                               std::int32_t insertAfterId, std::int32_t parentId) {
  CustomBlock& b = Block();
  // Turns an id at or past the cap into 0: with idEnd 2000, a free id of 1990 is used, while 2000
  // gives 0.
  const auto nextId = [&b] {
    const std::int32_t id = Channel_NextFreeId(Channel_Scene().ChannelList(b.element), b.baseId);
    return b.idEnd && id >= b.idEnd ? 0 : id;
  };
  // Answered before EnsureRoot, so that asking for an id does not create the root folder.
  if (type == 10 || type == 11) return nextId();
  TypeInfo info{};
  if (type != CustomLabelEnd && !InfoOf(type, &info)) return 0;

  EnsureRoot(interpolation);
  if (type == CustomLabelEnd) {
    b.folders.Pop();
    return 0;
  }

  // Read after EnsureRoot, because on an element without channels the new root has just become the
  // head.
  Channel* head = Channel_Scene().ChannelList(b.element);
  // A parent id that is not found falls back to the open folder, the same as an id of 0.
  Channel* parent = parentId ? Channel_FindById(head, parentId) : nullptr;
  if (!parent) parent = OpenFolder();
  // Taken before the name is stored, so a block that has run out of ids leaves no unused name
  // entry behind.
  const std::int32_t id = nextId();
  if (id == 0) return 0;

  const FWStr<255> text(name ? name : "");
  StringTable& names = ChannelNameTable();
  // The sign tells the two kinds of name apart: an editable name is held as the negative of its
  // entry number, which the cleanup below tests.
  const std::int32_t entry = nameIsEditable ? -names.AddEditable(text) : names.AddString(text);

  const bool folder = info.valueKind == ChannelFolder;
  ChannelDeclaration d;
  d.valueKind = info.valueKind;
  d.id = id;
  d.source = folder ? nullptr : source;
  d.group = b.group;
  d.selection = folder ? 0 : b.selection;
  d.nameIndex = std::int16_t(entry);
  d.element = b.element;
  d.parent = parent;
  d.unit = info.unit;
  d.valueType = info.valueType;
  d.interpolation = interpolation;
  d.speedOn = (info.valueKind == ChannelScalar || info.valueKind == ChannelThree) && speedWanted &&
              AnimationPrefs().speedOnNewChannels == 1;
  d.defaultValue = folder ? nullptr : defaultValue;
  Channel* channel = nullptr;
  try {
    channel = Channel_Create(d);
    // Opening the folder inside the try means a failing push still deletes the channel, which is
    // not in any list yet.
    if (folder) b.folders.Push(reinterpret_cast<Atlas::ValueStack::Value>(channel));
  } catch (...) {
    if (channel)
      Channel_Delete(channel);
    else if (entry < 0)
      names.FreeEditable(entry);
    throw;
  }
  Channel* after = insertAfterId ? Channel_FindById(head, insertAfterId) : nullptr;
  try {
    Link(channel, Channel_InsertionPoint(head, parent, after));
  } catch (...) {
    // Link has already deleted the channel, so its pointer must leave the stack or the next add
    // would use it as parent.
    if (folder) b.folders.Pop();
    throw;
  }
  return d.id;
}

std::int32_t CustomChannels_EndFolder() {
  return Channel_AddCustom(CustomLabelEnd, nullptr, nullptr, 0, false, false, nullptr, 0, 0);
}

void CustomChannels_End() { Block().folders.ClearAndRelease(); }
