// The deformer list chunks.
#include "animator/files/deformer_list_chunks.h"

#include <algorithm>
#include <utility>

#include "animator/deformers/deformer_list_services.h"
#include "animator/files/chunk_body.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/fw_string.h"

namespace {

using Atlas::FourCC;
using Atlas::MakeFourCC;
using Atlas::Strm_Stream;

// Opens each 'chnl' chunk; ReadChannels passes over it without comparing.
constexpr std::int32_t kChannelRecordVersion = 1000;
// Size of the name field, shared by WriteRegion and both region readers, which must agree on it.
constexpr std::uint32_t kNameField = 32;
// Bytes that a legacy deformer record sets aside for its kind's parameters, whatever part of them
// the kind uses.
constexpr std::uint32_t kLegacyParameterBlock = 508;

DeformerListServices& Lists() { return DeformerLists::Require("deformer lists"); }

// A list being read: freed unless it is handed out.
struct ListHold {
  DeformerContext* list;
  ~ListHold() {
    if (list) Lists().FreeList(list);
  }
  DeformerContext* Release() { return std::exchange(list, nullptr); }
};

// The array type of id admits only literals of four characters plus the terminator, so a code of
// another length does not compile.
void WriteWord(Strm_Stream& s, const char (&id)[5], std::uint32_t v) {
  ChunkScope c(s, MakeFourCC(id));
  Atlas::Strm_Write32(s, v);
  c.Complete();
}

void WriteDoubles(Strm_Stream& s, const char (&id)[5], const double* v, int n) {
  ChunkScope c(s, MakeFourCC(id));
  for (int i = 0; i < n; ++i) Atlas::Strm_WriteDouble(s, v[i]);
  c.Complete();
}

void WriteMatrix(Strm_Stream& s, const char (&id)[5], const Atlas::Matrix4& m) {
  WriteDoubles(s, id, &m.m[0][0], 16);
}

// The chunk is one version word and n ids: 36 bytes for a deformer's 8 channels, 28 for a region's
// 6.
void WriteChannels(Strm_Stream& s, const std::int32_t* ids, int n) {
  ChunkScope c(s, MakeFourCC("chnl"));
  Atlas::Strm_Write32(s, kChannelRecordVersion);
  for (int i = 0; i < n; ++i) Atlas::Strm_Write32(s, std::uint32_t(ids[i]));
  c.Complete();
}

// The order of chunks matters to ReadDeformer: 'type' has to come before 'priv' and 'work', since
// the kind chooses how both are read, and 'priv' before 'work', since a lattice is built from the
// points read up to then.
void WriteDeformer(Strm_Stream& s, DeformerRecord& r) {
  FormScope form(s, MakeFourCC("dfrm"));
  const DeformerSettings& d = r.settings;
  WriteWord(s, "refc", std::uint32_t(d.id));
  WriteWord(s, "name", std::uint32_t(d.nameId));
  WriteWord(s, "type", std::uint32_t(std::int32_t(d.kind)));
  WriteWord(s, "axis", std::uint32_t(std::int32_t(d.axis)));
  // One bit per axis: X and Z deformed gives 1 | 4 = 5.
  WriteWord(s, "adfm", (d.deformed[0] ? 1u : 0u) | (d.deformed[1] ? 2u : 0u) | (d.deformed[2] ? 4u : 0u));
  WriteWord(s, "flag", d.flags);
  WriteChannels(s, r.channels, 8);
  WriteDoubles(s, "amnt", &d.amount, 1);
  if (d.kind >= 3 && d.kind <= 13 && Lists().HasParameters(d.kind)) {
    ChunkScope priv(s, MakeFourCC("priv"));
    // The same service call saves and loads; the code passed picks the direction, 'PDWT' here and
    // 'PDRD' in the readers.
    Lists().TransferParameters(s, MakeFourCC("PDWT"), r);
    priv.Complete();
  }
  // The lattice kinds keep their work block beside their points.
  if ((d.kind == 9 || d.kind == 10) && r.work) {
    ChunkScope work(s, MakeFourCC("work"));
    Lists().TransferParameters(s, MakeFourCC("WDWT"), r);
    work.Complete();
  }
  // The bones are fetched again after loading: their 'work' stays empty.
  if (d.kind == 11) ChunkScope(s, MakeFourCC("work")).Complete();
  form.Complete();
}

void WriteRegion(Strm_Stream& s, DeformRegion& region) {
  FormScope form(s, MakeFourCC("drgn"));
  const DeformRegionSettings& r = region.record.settings;
  WriteWord(s, "refc", std::uint32_t(r.id));
  {
    ChunkScope c(s, MakeFourCC("name"));
    Atlas::Strm_WritePString(s, FWStr<255>(region.record.name.c_str()), kNameField);
    c.Complete();
  }
  WriteWord(s, "rflg", r.flags);
  WriteDoubles(s, "offs", r.position.data(), 3);
  WriteDoubles(s, "rota", r.rotation.data(), 3);
  WriteDoubles(s, "mini", r.box.minimum.data(), 3);
  WriteDoubles(s, "maxi", r.box.maximum.data(), 3);
  WriteMatrix(s, "pmat", r.box.toObject);
  WriteMatrix(s, "imat", r.box.fromObject);
  WriteChannels(s, region.channels, 6);
  // Chain order is kept: ReadRegion puts each deformer after the one before.
  for (DeformerNode* n = region.firstDeformer; n; n = n->next) WriteDeformer(s, n->record);
  form.Complete();
}

void ReadDoubles(Strm_Stream& b, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = Atlas::Strm_ReadDouble(b);
}

void ReadMatrix(Strm_Stream& b, Atlas::Matrix4& m) { ReadDoubles(b, &m.m[0][0], 16); }

void ReadChannels(Strm_Stream& b, std::int32_t* ids, int n) {
  Atlas::Strm_Read32(b);  // the record's version
  for (int i = 0; i < n; ++i) ids[i] = std::int32_t(Atlas::Strm_Read32(b));
}

// Fills a node already linked into the region. Unknown chunks are ignored and the plain fields may
// come in any order, but 'priv' and 'work' act on the kind and points read up to then. Fields
// whose chunk is absent keep the values the new node had.
void ReadDeformer(Strm_Stream& s, std::uint32_t size, DeformerContext* list, DeformRegion* region,
                  DeformerNode* node) {
  DeformerRecord& r = node->record;
  DeformerSettings& d = r.settings;
  // The kind the work block was set up for: a 'type' read after it leaves
  // a block of another kind's size.
  std::int16_t workKind = -1;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    switch (c.id) {
      case MakeFourCC("refc"): d.id = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("name"): d.nameId = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("type"): d.kind = std::int16_t(Atlas::Strm_Read32(b)); return;
      // Only the low byte counts and is taken as signed, so a stored 0xFFFFFFFF becomes -1.
      case MakeFourCC("axis"): d.axis = std::int8_t(Atlas::Strm_Read32(b) & 0xFF); return;
      case MakeFourCC("flag"): d.flags = Atlas::Strm_Read32(b); return;
      case MakeFourCC("amnt"): d.amount = Atlas::Strm_ReadDouble(b); return;
      case MakeFourCC("adfm"): {
        const std::uint32_t bits = Atlas::Strm_Read32(b);
        // A clear bit clears: a new record starts with X deformed.
        for (int k = 0; k < 3; ++k) d.deformed[k] = (bits >> k) & 1u;
        return;
      }
      case MakeFourCC("chnl"): ReadChannels(b, r.channels, 8); return;
      case MakeFourCC("priv"):
        // The kind read so far reads its record; a record cut short keeps
        // what it had for the rest.
        if (!Lists().HasParameters(d.kind)) return;
        // Only the end of the data is swallowed; other exceptions pass on and end the whole read.
        try {
          Lists().TransferParameters(b, MakeFourCC("PDRD"), r);
        } catch (const Atlas::FS_EndOfDataX&) {
        }
        return;
      case MakeFourCC("work"):
        // The deformer is set up for its kind (its lattice built from the
        // points read so far), then the kind takes what it keeps of the
        // block.
        if (d.kind < 9 || d.kind > 11) return;
        // Remembered for the check after the walk: 'work' met as kind 9 and then a 'type' of 10
        // gives 9 != 10, and the lattice is prepared again.
        workKind = d.kind;
        // Kind 11 is prepared here and nowhere else in this function, which is why WriteDeformer
        // gives it an empty 'work'; its block is not read.
        if (Lists().PrepareWork(list, region, node) && d.kind != 11) {
          // A cut block keeps what the points built.
          try {
            Lists().TransferParameters(b, MakeFourCC("WDRD"), r);
          } catch (const Atlas::FS_EndOfDataX&) {
          }
        }
        return;
      default: return;
    }
  });
  // A lattice kind saved without its 'work' (or named after it) builds its
  // lattice from the points it read.
  if ((d.kind == 9 || d.kind == 10) && (!r.work || workKind != d.kind)) Lists().PrepareWork(list, region, node);
}

void ReadRegion(Strm_Stream& s, std::uint32_t size, DeformerContext* list, DeformRegion* region) {
  DeformRegionRecord& record = region->record;
  DeformRegionSettings& r = record.settings;
  DeformerNode* last = nullptr;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("dfrm"))) {
      DeformerNode* node = Lists().NewDeformer(list, region, last);
      if (!node) throw Atlas::FS_EndOfDataX();
      last = node;
      ReadDeformer(b, c.size, list, region, node);
      return;
    }
    switch (c.id) {
      case MakeFourCC("refc"): r.id = std::int32_t(Atlas::Strm_Read32(b)); return;
      case MakeFourCC("name"): {
        FWStr<255> name;
        // The field is the smaller of the chunk and 32 bytes, so a 12-byte chunk gives up no more
        // than its 12.
        Atlas::Strm_ReadPString(b, name, kRegionNameMax + 1, std::min<std::uint32_t>(c.size, kNameField));
        record.name.assign(name.Data(), name.Length());
        return;
      }
      case MakeFourCC("rflg"): r.flags = Atlas::Strm_Read32(b); return;
      case MakeFourCC("offs"): ReadDoubles(b, r.position.data(), 3); return;
      case MakeFourCC("rota"): ReadDoubles(b, r.rotation.data(), 3); return;
      case MakeFourCC("mini"): ReadDoubles(b, r.box.minimum.data(), 3); return;
      case MakeFourCC("maxi"): ReadDoubles(b, r.box.maximum.data(), 3); return;
      case MakeFourCC("pmat"): ReadMatrix(b, r.box.toObject); return;
      case MakeFourCC("imat"): ReadMatrix(b, r.box.fromObject); return;
      case MakeFourCC("chnl"): ReadChannels(b, region->channels, 6); return;
      default: return;
    }
  });
}

}  // namespace

void WriteDeformRegionForm(Strm_Stream& s, DeformRegion& region) { WriteRegion(s, region); }
void WriteDeformerForm(Strm_Stream& s, DeformerRecord& record) { WriteDeformer(s, record); }
void ReadDeformRegionForm(Strm_Stream& s, std::uint32_t size, DeformerContext* list, DeformRegion* region) {
  ReadRegion(s, size, list, region);
}
void ReadDeformerForm(Strm_Stream& s, std::uint32_t size, DeformerContext* list, DeformRegion* region,
                      DeformerNode* node) {
  ReadDeformer(s, size, list, region, node);
}

// A list without regions gives 0 here, while WriteDeformerListRecord still writes its 'vers' and
// 'cntr'; undo records depend on that difference.
std::uint32_t WriteDeformerListBody(Strm_Stream& s, DeformerContext* list) {
  if (!list || !list->firstRegion) return 0;
  return WriteDeformerListRecord(s, list);
}

std::uint32_t WriteDeformerListRecord(Strm_Stream& s, DeformerContext* list) {
  if (!list) return 0;
  // The result is a difference of positions, so a stream that already holds data works too: from
  // 100 to 260 gives 160.
  const std::uint32_t start = s.GetPosition();
  Lists().GetBones(list);
  WriteWord(s, "vers", std::uint32_t(list->version));
  WriteDoubles(s, "cntr", list->origin.data(), 3);
  for (DeformRegion* r = list->firstRegion; r; r = r->next) WriteRegion(s, *r);
  return s.GetPosition() - start;
}

void WriteDeformerList(Strm_Stream& s, DeformerContext* list) {
  if (!list || !list->firstRegion) return;
  FormScope form(s, MakeFourCC("dfrm"));
  WriteDeformerListBody(s, list);
  form.Complete();
}

DeformerContext* ReadDeformerList(Strm_Stream& s, std::uint32_t size) {
  ListHold hold{Lists().NewList()};
  DeformerContext* list = hold.list;
  // Stands when the body has no 'vers' chunk; the origin counts as set even without a 'cntr'.
  list->version = 4;
  list->flags |= kContextOriginSet;
  DeformRegion* last = nullptr;
  WalkChunks(s, size, [&](const ProjectChunk& c, Strm_Stream& b) {
    if (c.IsForm(MakeFourCC("drgn"))) {
      DeformRegion* region = Lists().InsertRegion(list, last);
      if (!region) throw Atlas::FS_EndOfDataX();
      last = region;
      ReadRegion(b, c.size, list, region);
      return;
    }
    if (c.id == MakeFourCC("vers")) list->version = std::int32_t(Atlas::Strm_Read32(b));
    if (c.id == MakeFourCC("cntr")) ReadDoubles(b, list->origin.data(), 3);
  });
  return hold.Release();
}

namespace {

// One legacy region record.
void ReadLegacyRegion(Strm_Stream& b, std::int32_t version, DeformRegion* region) {
  // The record has no chunk ids inside, so position alone tells the fields apart and each must be
  // read in this order and width.
  DeformRegionSettings& r = region->record.settings;
  r.id = std::int32_t(Atlas::Strm_Read32(b));
  FWStr<255> name;
  Atlas::Strm_ReadPString(b, name, kRegionNameMax + 1, kNameField);
  region->record.name.assign(name.Data(), name.Length());
  // Other versions have no flags word; reading one would shift every field after it by four bytes.
  if (version == 4) r.flags = Atlas::Strm_Read32(b);
  ReadDoubles(b, r.position.data(), 3);
  ReadDoubles(b, r.rotation.data(), 3);
  ReadDoubles(b, r.box.minimum.data(), 3);
  ReadDoubles(b, r.box.maximum.data(), 3);
  ReadMatrix(b, r.box.toObject);
  ReadMatrix(b, r.box.fromObject);
  for (std::int32_t& id : region->channels) id = std::int32_t(Atlas::Strm_Read32(b));
}

// One legacy deformer record; false when its work cannot be set up.
bool ReadLegacyDeformer(Strm_Stream& b, std::int32_t version, DeformerContext* list, DeformRegion* region,
                        DeformerNode* node) {
  DeformerRecord& r = node->record;
  DeformerSettings& d = r.settings;
  d.id = std::int32_t(Atlas::Strm_Read32(b));
  d.nameId = std::int32_t(Atlas::Strm_Read32(b));
  d.kind = std::int16_t(Atlas::Strm_Read16(b));
  // Version 4 has six more bytes here, read and dropped, so the amount starts 16 bytes into the
  // record (4 + 4 + 2 + 6) instead of 10.
  if (version == 4) {
    Atlas::Strm_Read16(b);
    Atlas::Strm_Read32(b);
  }
  d.amount = Atlas::Strm_ReadDouble(b);
  d.axis = Atlas::Strm_Read8(b) ? 1 : 0;
  for (std::uint8_t& f : d.deformed) f = Atlas::Strm_Read8(b) ? 1 : 0;
  d.flags = Atlas::Strm_Read32(b);
  std::uint32_t bones = 0;
  {
    // The kind reads its record from the start of a fixed block and no
    // further; reading goes on at the block's end.
    ChunkBodyStream block(b, kLegacyParameterBlock);
    // The bones' count opens their record.
    if (d.kind == 11) {
      bones = Atlas::Strm_Read32(block);
      // The kind's reader has to see the count too, so the block is rewound after this early look.
      block.SetPosition(block.Start());
    }
    if (Lists().HasParameters(d.kind)) Lists().TransferParameters(block, MakeFourCC("PDRD"), r);
    // Moves the outer stream past all 508 bytes, however few the kind read.
    block.Finish();
  }
  Atlas::Strm_Read32(b);
  for (std::int32_t& id : r.channels) id = std::int32_t(Atlas::Strm_Read32(b));
  // Other kinds end with their channel ids; kinds 9 to 11 have work data behind them.
  if (d.kind < 9 || d.kind > 11) return true;
  if (!Lists().PrepareWork(list, region, node)) return false;
  Atlas::Strm_Read32(b);
  Atlas::Strm_Read32(b);
  // The caller gives up the whole list on false, so one deformer of kind 9 or 10 makes the legacy
  // read return null.
  if (d.kind != 11) return false;  // no Bezier work reader in this program
  // The bones' data is passed over, never further than the chunk holds.
  const std::uint32_t perBone = version == 4 ? 428u : (6 + 16 + 16 + 12) * 8u + 3 * 4u;
  // Dividing what is left avoids a product that could wrap in 32 bits. Outside version 4 a bone
  // takes 50 * 8 + 12 = 412 bytes, so 4120 bytes left admit 10 bones and 11 throw.
  if (bones > (b.GetSize() - b.GetPosition()) / perBone) throw Atlas::FS_EndOfDataX();
  Atlas::StreamSkip(b, std::int32_t(bones * perBone));
  return true;
}

}  // namespace

// Reads an image that must match in full: a wrong id, a refused record or a premature end gives
// null, and the hold frees what was built. Exceptions other than FS_EndOfDataX go to the caller.
DeformerContext* ReadLegacyDeformerList(Strm_Stream& s, std::uint32_t size) {
  ChunkBodyStream b(s, size);
  ListHold hold{Lists().NewList()};
  DeformerContext* list = hold.list;
  list->flags |= kContextOriginSet;
  try {
    if (Atlas::Strm_Read32(b) != MakeFourCC("dlst")) {
      b.Finish();
      return nullptr;
    }
    Atlas::Strm_Read32(b);
    const std::int32_t version = std::int16_t(Atlas::Strm_Read16(b));
    Atlas::Strm_Read16(b);
    if (version == 4) Atlas::Strm_Read32(b);
    ReadDoubles(b, list->origin.data(), 3);
    list->version = version;
    DeformRegion* region = nullptr;
    DeformerNode* last = nullptr;
    // Records run to the end of the chunk, each opened by its id and a word that is dropped.
    while (b.GetPosition() < b.GetSize()) {
      const FourCC id = Atlas::Strm_Read32(b);
      Atlas::Strm_Read32(b);
      if (id == MakeFourCC("drgn")) {
        region = Lists().InsertRegion(list, region);
        if (!region) return nullptr;
        // The deformer chain starts afresh; a node from the region before must not be used as the
        // predecessor here.
        last = nullptr;
        ReadLegacyRegion(b, version, region);
      } else if (id == MakeFourCC("dfrm") && region) {
        DeformerNode* node = Lists().NewDeformer(list, region, last);
        if (!node || !ReadLegacyDeformer(b, version, list, region, node)) {
          b.Finish();
          return nullptr;
        }
        last = node;
      } else {
        // Also reached by a deformer ahead of the first region. With the second header word
        // ignored there is no length to skip by, so reading cannot go on.
        b.Finish();
        return nullptr;
      }
    }
  } catch (const Atlas::FS_EndOfDataX&) {
    b.Finish();
    return nullptr;
  }
  b.Finish();
  return hold.Release();
}
