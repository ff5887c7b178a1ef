#include "animator/materials/surfaces/surface_records.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/materials_services.h"
#include "animator/materials/surfaces/surface_channel_index.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"

namespace {

constexpr std::int32_t kSurfaceFolder = 2000;
// Bits of a group's `flgc` that stay the group's own on a write.
constexpr std::uint32_t kGroupOwnFlagBits = 0x0000ff7fu;

void ColourDefault(MaterialColor& c, float alpha, float red, float green, float blue) { c = {alpha, red, green, blue}; }

Channel* SurfaceTree(const Element* owner) { return Channel_FindById(Element_GetChannels(owner), kSurfaceFolder); }

}  // namespace

void MaterialInit(MaterialRecord* r) {
  if (!r) return;
  *r = MaterialRecord();
  r->flgc = 0x2200;
  ColourDefault(r->refc, 1, 1, 1, 1);
  r->refm = 1.0;
  r->refo = 1.0;
  ColourDefault(r->spcc, 1, 1, 1, 1);
  r->spcm = 1.0;
  r->spcs = 200.0;
  r->spco = 1.0;
  r->glgi[0] = 1.0;
  r->glgi[1] = 15.0;
  r->glgi[2] = 15.0;
  r->glgi[3] = 1.0;
  ColourDefault(r->rflc, 1, 0, 0, 0);
  r->rfla = 1.0;
  ColourDefault(r->trpc, 1, 0, 0, 0);
  r->trpo = 1.0;
  r->tndx = 1.0;
  ColourDefault(r->tpec, 1, 0, 0, 0);
  ColourDefault(r->trmc, 1, 0, 0, 0);
  r->trma = 1.0;
  ColourDefault(r->ambc, 1, 1, 1, 1);
  r->ambm = 1.0;
  ColourDefault(r->lumc, 0, 0, 0, 0);
  ColourDefault(r->glwc, 0, 0, 0, 0);
  for (MaterialColor* c : {&r->olpc, &r->olec, &r->olsc}) ColourDefault(*c, 1, 0, 0, 0);
  r->olpt = r->olet = r->olst = 1.0;
  r->rddo = 0.65;
  r->rddl = 20.0;
  r->rfbs = 8;
  r->rfbd = 5.0;
  r->rrbs = 8;
  r->rrbd = 5.0;
  r->csrf = r->csrd = r->csrr = 1.0;
  r->csri = 0.2;
  ColourDefault(r->cslc, 1, 1, 1, 1);
  r->cslf = r->csld = r->cslr = 1.0;
  r->rlfb = r->rlff = r->rlfd = 1.0;
  r->trlt = 10.0;
  ColourDefault(r->trlc, 1, 0.5f, 0.5f, 0.5f);
  r->trls = 1.0;
  r->trlf = 100.0;
  r->trsf = 1.0;
  r->volt = 10.0;
}

void Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time) {
  if (!record) return;
  // The direct fields are read only: a material element's record is its own.
  if (const GroupMaterialBlock* block = Group_MaterialBlock(owner)) {
    record->flgc = std::int32_t(block->optionWord);
    record->flgo = block->values[0];
    record->flgr = block->values[1];
    record->ttpe = block->values[2];
    record->tmat = block->values[3];
    record->tpet = block->values[4];
    record->ltpe = block->values[5];
    record->rddo = block->factors[0];
    record->rddl = block->factors[1];
  }
  SurfaceChannelIndex index(owner ? SurfaceTree(owner) : nullptr);
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  for (const SurfaceRecordField& f : SurfaceRecordFields()) {
    Channel* c = index.Find(f.channel);
    switch (f.kind) {
      case SurfaceFieldKind::Colour: {
        std::uint8_t argb[4] = {255, 0, 0, 0};
        if (c) Channel_Evaluate(c, &request, ValueTypeColour, argb);
        *f.colour(*record) = SurfaceColourFromBytes(argb);
        break;
      }
      case SurfaceFieldKind::Real: {
        double value = 0;
        if (c) Channel_Evaluate(c, &request, ValueTypeDouble, &value);
        *f.real(*record) = value;
        break;
      }
      case SurfaceFieldKind::Integer: {
        std::int32_t value = 0;
        if (c) Channel_Evaluate(c, &request, ValueTypeInt32, &value);
        *f.integer(*record) = value;
        break;
      }
    }
  }
}

void Surface_WriteRecord(const MaterialRecord& record, Element* owner, std::int32_t writeType) {
  if (!owner) return;
  const bool listed = owner->next || owner->previous;
  std::int32_t mode = -1;  // no value writes
  if (!listed) mode = 5;
  else if (writeType == 1) mode = 0;
  else if (writeType == 2 || writeType == 3) mode = 4;

  if (GroupElement* g = Group_Record(owner)) {
    GroupMaterialBlock& block = g->material;
    block.optionWord = (block.optionWord & kGroupOwnFlagBits) | (std::uint32_t(record.flgc) & ~kGroupOwnFlagBits);
    block.values[0] = record.flgo;
    block.values[1] = record.flgr;
    block.values[2] = record.ttpe;
    block.values[3] = record.tmat;
    block.values[4] = record.tpet;
    block.values[5] = record.ltpe;
    block.factors[0] = record.rddo;
    block.factors[1] = record.rddl;
  }
  if (mode < 0) return;
  SurfaceChannelIndex index(SurfaceTree(owner));
  MaterialRecord values = record;
  for (const SurfaceRecordField& f : SurfaceRecordFields()) {
    Channel* c = index.Find(f.channel);
    if (!c) continue;
    switch (f.kind) {
      case SurfaceFieldKind::Colour: {
        std::uint8_t argb[4];
        SurfaceColourToBytes(*f.colour(values), argb);
        Channel_SetValue(c, ValueTypeColour, argb, mode);
        break;
      }
      case SurfaceFieldKind::Real:
        Channel_SetValue(c, ValueTypeDouble, f.real(values), mode);
        break;
      case SurfaceFieldKind::Integer:
        Channel_SetValue(c, ValueTypeInt32, f.integer(values), mode);
        break;
    }
  }
}
