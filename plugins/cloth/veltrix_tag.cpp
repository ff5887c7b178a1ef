#include "plugins/cloth/veltrix_tag.h"
#include "plugins/cloth/progress_services.h"
#include "plugins/cloth/data_folder.h"
#include "plugins/cloth/simulation_hook.h"

#include <cstring>
#include <new>

#include <unistd.h>

#include "base/byte_order.h"
#include "base/ticks.h"
#include "plugins/kit/library_services.h"

namespace {

struct LiveTag {
  void* instance;
  CVeltrixTag* tag;
};
TVector<LiveTag>& LiveTags() {
  static TVector<LiveTag> tags;
  return tags;
}
// Serials count up from a base of this process's own, so a block stored by
// another session (a reopened project) seldom carries one issued here.
std::uint32_t SerialBase() {
  static const std::uint32_t base = std::uint32_t(FWNowNanoseconds() ^ (std::uint64_t(::getpid()) << 20)) | 1u;
  return base;
}
std::uint32_t gIssued = 0;  // serials issued so far
std::uint32_t NextSerial() { return SerialBase() + gIssued++; }
bool IssuedHere(std::uint32_t serial) { return serial - SerialBase() < gIssued; }

CVeltrixTag* FindByInstance(void* instance) {
  for (std::int32_t i = 0; i < LiveTags().Count(); ++i)
    if (LiveTags().At(i).instance == instance) return LiveTags().At(i).tag;
  return nullptr;
}
CVeltrixTag* FindBySerial(std::uint32_t serial) {
  for (std::int32_t i = 0; i < LiveTags().Count(); ++i)
    if (LiveTags().At(i).tag->Serial == serial) return LiveTags().At(i).tag;
  return nullptr;
}

void Register(CVeltrixTag* tag) { *LiveTags().ElemNew() = LiveTag{tag->Owner, tag}; }

void Unregister(CVeltrixTag* tag) {
  for (std::int32_t i = 0; i < LiveTags().Count(); ++i)
    if (LiveTags().At(i).tag == tag) {
      LiveTags().Erase(i, 1);
      break;
    }
  // The table's array is the host's: give it back with the last tag.
  if (LiveTags().Count() == 0) LiveTags().Free();
}

template <class... Args>
CVeltrixTag* NewTag(Args&&... args) {
  void* memory = PlugInAllocate(sizeof(CVeltrixTag));
  try {
    return new (memory) CVeltrixTag(static_cast<Args&&>(args)...);
  } catch (...) {
    PlugInRelease(memory);
    throw;
  }
}

void DeleteTag(CVeltrixTag* tag) {
  tag->~CVeltrixTag();
  PlugInRelease(tag);
}

PlugInCallHeader* CurrentHeader() {
  PlugInCallContext* call = PlugInShell_Current();
  return call ? call->Header() : nullptr;
}

bool HeldByAnotherTag(const PStr255& name, const CVeltrixTag* except) {
  for (std::int32_t i = 0; i < LiveTags().Count(); ++i) {
    const CVeltrixTag* tag = LiveTags().At(i).tag;
    if (tag != except && PStrEqualNoCase(tag->FolderName, name)) return true;
  }
  return false;
}

bool FolderNameTaken(const PStr255& name) {
  const TW_DirectoryRef folder = DataFolderNamed(name);
  const bool taken = FolderExists(folder);
  if (folder) TW_DestroyDirectoryRef(folder);
  return taken;
}

}  // namespace

bool IsSafeFolderName(const PStr255& name) {
  const int n = name.Length();
  if (n == 0 || n > 254) return false;
  const char* text = PStrChars(name);
  if ((n == 1 && text[0] == '.') || (n == 2 && text[0] == '.' && text[1] == '.')) return false;
  for (int i = 0; i < n; ++i)
    if (text[i] == '/' || text[i] == 0) return false;
  return true;
}

PStr255 UniqueFolderName(const CVeltrixTag* except) {
  std::uint32_t ticks = TickCount60();
  PStr255 name;
  for (int tries = 0; tries < 100000; ++tries, ++ticks) {
    PStrPrintf(name, "%lx", static_cast<unsigned long>(ticks));
    if (!HeldByAnotherTag(name, except) && !FolderNameTaken(name)) break;
  }
  return name;
}

CVeltrixTag::CVeltrixTag(void* owner) : Owner(owner), Serial(NextSerial()) {
  SimulationInit(Bridge, this);
  FolderName = UniqueFolderName(this);
  SharedProjectTable().lastNoticeKind = 0;
}

CVeltrixTag::CVeltrixTag(const CVeltrixTag& source, void* owner)
    : CProjectScanner(),
      CModelessOwner(),
      Flags(source.Flags),
      signature(source.signature),
      version(source.version),
      FolderName(source.FolderName),
      DataMode(source.DataMode),
      CurrentPanel(source.CurrentPanel),
      SubSteps(source.SubSteps),
      Gravity(source.Gravity),
      WorldValue1(source.WorldValue1),
      WorldCount1(source.WorldCount1),
      WorldCount2(source.WorldCount2),
      WorldValue2(source.WorldValue2),
      Objects(source.Objects),
      Bridge(source.Bridge),
      WorldValue3(source.WorldValue3),
      Owner(owner),
      StopRequested(source.StopRequested),
      SubStepsChannelId(source.SubStepsChannelId),
      LastFrame(source.LastFrame),
      GroupsRebuilt(source.GroupsRebuilt),
      Serial(NextSerial()) {
  Bridge.owner = this;
  // The source's run owns its objects and integrator.
  Bridge.objects.clear();
  Bridge.integrator = nullptr;
  std::memcpy(SubStepsChannel, source.SubStepsChannel, sizeof SubStepsChannel);
  static_cast<TVector<CMeshTW>&>(Meshes) = static_cast<const TVector<CMeshTW>&>(source.Meshes);
  RelinkMeshes(&source);
}

CVeltrixTag::~CVeltrixTag() {
  Meshes.Free();
  SimulationClear(Bridge);
  Objects.Free();
}

void CVeltrixTag::RelinkMeshes(const CVeltrixTag* source) {
  for (std::int32_t i = 0; i < Meshes.Count(); ++i) {
    CMeshTW& entry = Meshes.At(i);
    std::int32_t at = -1;
    if (source && entry.Settings && source->Objects.Count() > 0) {
      const std::ptrdiff_t offset = entry.Settings - source->Objects.Data();
      if (offset >= 0 && offset < Objects.Count()) at = std::int32_t(offset);
    } else if (!source) {
      at = FindByObjectId(Objects, entry.mesh.groupBlock.group);
    }
    entry.Settings = at >= 0 ? &Objects.At(at) : nullptr;
  }
}

void CVeltrixTag::BeforeChanges() {
  if (Objects.Count() > 0 && Objects.At(0).ObjectId == 0) RefreshObjectSettings(*this);
  DeleteHidden();
}

void CVeltrixTag::Close(CModelessWindowBase* window, std::int32_t windowId, std::int32_t itemId) {
  CModelessOwner::Close(window, windowId, itemId);
  if (windowId == kErrorWindowId) Bridge.runState = 0;  // the error shown is taken
}

void CVeltrixTag::SetDefaults() {
  Flags = 0;
  signature = kTagSignature;
  version = kTagVersion;
  FolderName = UniqueFolderName(this);
  DataMode = 1;
  CurrentPanel = 0;
  SubSteps = 10;
  Gravity = 500.0f;
  WorldValue1 = 3.0f;
  WorldCount1 = 1;
  WorldCount2 = 4;
  WorldValue2 = 0.1f;
  Objects.Free();
}

bool CVeltrixTag::Write(CStream& s) const {
  s.WriteU32(signature);
  s.WriteU32(version);
  s.WriteU32(Flags);
  const std::int32_t n = FolderName.Length() > 253 ? 254 : FolderName.Length();
  s.WriteI32(n);
  if (n != 0 && s.error == 0) s.WriteBlk(FolderName.bytes + 1, n);
  s.WriteI32(DataMode);
  s.WriteI32(CurrentPanel);
  s.WriteI32(SubSteps);
  s.WriteF32(Gravity);
  s.WriteF32(WorldValue1);
  s.WriteI32(WorldCount1);
  s.WriteI32(WorldCount2);
  s.WriteF32(WorldValue2);
  s.WriteI32(Objects.Count());
  for (std::int32_t i = 0; i < Objects.Count(); ++i) {
    std::uint32_t words[kStoredItemWords];
    Objects.At(i).StoredWords(words);
    for (std::uint32_t w : words) s.WriteU32(w);
  }
  return s.error == 0;
}

bool CVeltrixTag::Load(CMemStream& s) {
  s.ReadU32(signature);
  s.ReadU32(version);
  if (s.error != 0 || version >> 16 != 1 || std::int16_t(version & 0xFFFF) < 5) return false;
  s.ReadU32(Flags);
  if (s.error == 0) {
    std::uint32_t n = 0;
    s.ReadU32(n);
    if (n > 253) n = 254;
    if (s.error == 0) {
      s.ReadBlk(FolderName.bytes + 1, std::int32_t(n));
      PStrSetLength(FolderName, s.error == 0 ? std::int32_t(n) : 0);
    }
  }
  s.ReadI32(DataMode);
  s.ReadI32(CurrentPanel);
  s.ReadI32(SubSteps);
  s.ReadF32(Gravity);
  s.ReadF32(WorldValue1);
  s.ReadI32(WorldCount1);
  s.ReadI32(WorldCount2);
  s.ReadF32(WorldValue2);
  if (s.error != 0) return false;
  Objects.Free();
  std::int32_t count = 0;
  s.ReadI32(count);
  // A count the block cannot hold is refused before anything is reserved.
  if (s.error != 0 || count < 0 || count > s.Remaining() / kStoredItemBytes) return false;
  Objects.Allocate(count);
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint32_t words[kStoredItemWords];
    for (std::uint32_t& w : words) s.ReadU32(w);
    if (s.error != 0) return false;
    CVXItem* item = Objects.ElemNew();
    item->SetStoredWords(words);
    if (item->Role < kRoleDeflector) item->Role = kRoleNone;
  }
  Upgrade();
  return true;
}

void CVeltrixTag::Upgrade() {
  if (std::int16_t(version & 0xFFFF) > 5) return;
  for (std::int32_t i = 0; i < Objects.Count(); ++i) {
    std::int32_t& role = Objects.At(i).Role;
    if (role == kRoleCloth)
      role = kRoleNone;
    else if (role == kRoleRigid)
      role = kRoleCloth;
  }
  version = kTagVersion;
}

bool CVeltrixTag::Store() {
  CStream counter;
  Write(counter);
  if (!ResizeInstanceData(counter.count + 4, 0)) return false;
  PlugInCallHeader* header = CurrentHeader();
  if (!header || !header->data || header->dataSize < counter.count + 4) return false;
  auto* bytes = static_cast<std::uint8_t*>(header->data);
  Atlas::StoreLE32(bytes, Serial);
  CMemStream out(bytes + 4, bytes + header->dataSize);
  return Write(out);
}

namespace {

bool HasBlock(const PlugInCallHeader* header) { return header && header->data && header->dataSize >= 4; }

// Reads the stored form after the serial word; false leaves the defaults to
// the caller.
bool LoadFromBlock(CVeltrixTag& tag, const PlugInCallHeader& header) {
  auto* bytes = static_cast<std::uint8_t*>(header.data);
  CMemStream in(bytes + 4, bytes + header.dataSize);
  return tag.Load(in);
}

// A loaded folder name that would leave "Veltrix Files", or that a live tag
// already uses (the block of an instance that is open too), is replaced:
// one run would erase the other's frames.
bool MendFolderName(CVeltrixTag& tag) {
  if (IsSafeFolderName(tag.FolderName) && !HeldByAnotherTag(tag.FolderName, &tag)) return false;
  tag.FolderName = UniqueFolderName(&tag);
  return true;
}

// Registers a new tag and fills it from the block; a tag that fill refuses,
// or that the host ran out of memory for part way, is dropped again, so no
// half-read tag stays live for the next call to find and store over the
// block.
template <class Fill>
CVeltrixTag* RegisterFilled(CVeltrixTag* tag, Fill fill) {
  bool filled = false;
  try {
    Register(tag);
    filled = fill(*tag);
  } catch (...) {
    Unregister(tag);
    DeleteTag(tag);
    throw;
  }
  if (filled) return tag;
  Unregister(tag);
  DeleteTag(tag);
  return nullptr;
}

}  // namespace

CVeltrixTag* GetClothTag(PlugInCallContext& call) {
  PlugInCallHeader* header = call.Header();
  if (!header) return nullptr;
  void* instance = header->refcon;
  if (call.selector == kPlugIn_INIT) {
    if (CVeltrixTag* existing = FindByInstance(instance)) return existing;
    return RegisterFilled(NewTag(instance), [&](CVeltrixTag& tag) {
      if (HasBlock(header)) {
        if (LoadFromBlock(tag, *header)) {
          if (MendFolderName(tag))
            tag.Store();
          else
            Atlas::StoreLE32(header->data, tag.Serial);
        } else {
          tag.SetDefaults();
          tag.Store();
        }
      } else {
        tag.Store();
      }
      return true;
    });
  }
  if (CVeltrixTag* tag = FindByInstance(instance)) return tag;
  // No tag for this instance but a stored form: the host copied an
  // instance with its block, or gave back a stored one without 'INIT'.
  if (!HasBlock(header) || header->dataSize < 8) return nullptr;
  const std::uint32_t serial = Atlas::LoadLE32(header->data);
  CVeltrixTag* source = FindBySerial(serial);
  return RegisterFilled(source ? NewTag(*source, instance) : NewTag(instance), [&](CVeltrixTag& tag) {
    if (!source && !LoadFromBlock(tag, *header)) return false;
    // A copy of a live instance gets a folder of its own (in the renderer it
    // reads the frames its source baked).  A block whose tag has ended (a
    // project reopened, a deletion undone) or that another session stored
    // keeps its folder, and with it its frames, unless that is unsafe or taken.
    if (source && IssuedHere(serial) && GetHostKind() != kHostKindRenderer)
      tag.FolderName = UniqueFolderName(&tag);
    else
      MendFolderName(tag);
    tag.Store();
    return true;
  });
}

void DestroyClothTag(PlugInCallContext& call) {
  PlugInCallHeader* header = call.Header();
  if (!header) return;
  CVeltrixTag* tag = FindByInstance(header->refcon);
  if (!tag) return;
  Unregister(tag);
  DeleteTag(tag);
  if (HasBlock(header)) Atlas::StoreLE32(header->data, 0);
}

std::int32_t LiveClothTagCount() { return LiveTags().Count(); }

PlugInObjectId GetHostGroup(std::int32_t child) {
  HostGroupBlock block{};
  block.selector = child;
  if (!CallHost(kHost_GETG, sizeof block, &block)) {
    PlugInShell_ClearErrors();
    return 0;
  }
  return block.group;
}

bool GetObjectTransform(PlugInObjectId object, double* matrix) {
  HostObjectMatrixBlock block{};
  block.object = object;
  if (!CallHost(kHost_TOBJ, sizeof block, &block)) return false;
  std::memcpy(matrix, block.matrix, sizeof block.matrix);
  return true;
}

namespace {

// Project order: the deeper record walks up to the other's depth, then the
// positions decide; a record and its ancestor compare equal.
bool BeforeInProject(const CVXItem& a, const CVXItem& b) {
  const TVector<ProjectObjectRecord>& records = SharedProjectTable().records;
  std::int32_t x = CProjectScanner::FindIndex(a.ObjectId), y = CProjectScanner::FindIndex(b.ObjectId);
  if (x < 0 || y < 0) return false;
  while (x >= 0 && y >= 0 && records.At(x).depth > records.At(y).depth) x = records.At(x).parentIndex;
  while (x >= 0 && y >= 0 && records.At(y).depth > records.At(x).depth) y = records.At(y).parentIndex;
  if (x < 0 || y < 0 || x == y) return false;
  return records.At(x).position < records.At(y).position;
}

}  // namespace

void RefreshObjectSettings(CVeltrixTag& tag) {
  const PlugInObjectId own = GetHostGroup(0);
  if (own == 0) return;
  // A reopened project may be played before any notice built the table:
  // refreshed against an empty one, every stored setting would be dropped.
  CProjectScanner::BuildTable();
  CProjectScanner::LinkTable();
  static constexpr std::uint32_t kKinds[] = {kKindGroup, kKindPlugInGroup, 0};
  TVector<const ProjectObjectRecord*> found;
  CProjectScanner::CollectDescendants(own, found, kKinds);
  TVector<CVXItem> fresh(found.Count());
  for (std::int32_t i = 0; i < found.Count(); ++i) {
    CVXItem* item = fresh.ElemNew();
    item->SceneObject = found.At(i);
    item->ObjectId = found.At(i)->id;
  }
  // Insertion sort: the order is partial (a record and its ancestor tie),
  // which std::sort must not be given.
  for (std::int32_t i = 1; i < fresh.Count(); ++i)
    for (std::int32_t j = i; j > 0 && BeforeInProject(fresh.At(j), fresh.At(j - 1)); --j)
      std::swap(fresh.At(j), fresh.At(j - 1));
  if (tag.Objects.Count() > 0) {
    if (tag.Objects.At(0).ObjectId == 0) {
      for (std::int32_t i = 0; i < fresh.Count() && i < tag.Objects.Count(); ++i)
        fresh.At(i).CopySettings(tag.Objects.At(i));
    } else {
      for (std::int32_t i = 0; i < fresh.Count(); ++i) {
        const std::int32_t old = FindByObjectId(tag.Objects, fresh.At(i).ObjectId);
        if (old < 0) continue;
        CVXItem& item = fresh.At(i);
        item.CopySettings(tag.Objects.At(old));
        item.Flags = CProjectScanner::HasFlaggedBranch(item.ObjectId) ? item.Flags | kInheritedFlag
                                                                     : item.Flags & ~kInheritedFlag;
      }
    }
  }
  PlugInShell_ClearErrors();
  tag.Objects = fresh;
  for (std::int32_t i = 0; i < tag.Meshes.Count(); ++i) {
    CMeshTW& entry = tag.Meshes.At(i);
    const std::int32_t at = FindByObjectId(tag.Objects, entry.mesh.groupBlock.group);
    entry.Settings = at >= 0 ? &tag.Objects.At(at) : nullptr;
  }
}

bool LoadObjectMeshes(CVeltrixTag& tag) {
  tag.Meshes.Free();
  if (GetHostGroup(0) == 0) return false;
  for (std::int32_t i = 0; i < tag.Objects.Count(); ++i) tag.Objects.At(i).FileNumber = -1;
  tag.Meshes.Allocate(tag.Objects.Count());
  for (std::int32_t i = 1; i <= tag.Objects.Count(); ++i) {
    HostGroupBlock block{};
    block.selector = i;
    if (!CallHost(kHost_GETG, sizeof block, &block)) continue;
    const std::int32_t at = FindByObjectId(tag.Objects, block.group);
    if (at < 0) continue;
    CMeshTW* entry = tag.Meshes.ElemNew();
    SetClothObjectTransforms(*entry, &block, &tag.Objects.At(at));
    tag.Objects.At(at).FileNumber = i;
  }
  PlugInShell_ClearErrors();
  return true;
}

bool AnyObjectTakesPart(CVeltrixTag& tag) {
  for (std::int32_t i = 0; i < tag.Meshes.Count(); ++i)
    if (tag.Meshes.At(i).Settings && tag.Meshes.At(i).Settings->IsDynamic()) return true;
  return false;
}

CMeshTW* LookupClothObject(CVeltrixTag& tag, PlugInObjectId id) { return FindClothObjectEntry(tag.Meshes, id); }

CVXItem* GetClothObjectInfo(CVeltrixTag& tag, PlugInObjectId id) {
  CMeshTW* entry = LookupClothObject(tag, id);
  return entry ? entry->Settings : nullptr;
}
