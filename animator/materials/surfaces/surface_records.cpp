/*
 * Moves the flat material record into and out of an element. The direct values go to and from the
 * element's own block, and the rest go through the channels under its surface folder, driven by
 * the field table. Reading evaluates the channels at one time. Writing first picks a store mode
 * from list membership and write type, then either stores single values or assigns whole channels.
 * The undo form records the direct fields, writes, and posts the flag change, in that order.
 */
#include "animator/materials/surfaces/surface_records.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/materials_services.h"
#include "animator/materials/surfaces/material_element.h"
#include "animator/materials/surfaces/surface_channel_index.h"
#include "animator/materials/surfaces/surface_record_table.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"

namespace {

constexpr std::int32_t kSurfaceFolder = 2000;

Channel* SurfaceTree(const Element* owner) { return Channel_FindById(Element_GetChannels(owner), kSurfaceFolder); }

}  // namespace

void Surface_ReadRecord(MaterialRecord* record, const Element* owner, double time) {
  if (!record) return;
  // The cast is there only because Surface_Block takes a mutable element; the block is just read.
  if (const GroupMaterialBlock* block = Surface_Block(const_cast<Element*>(owner))) {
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

void Surface_WriteRecord(const MaterialRecord& record, Element* owner, Channel* channels, std::int32_t writeType) {
  if (!owner) return;
  const bool listed = owner->next || owner->previous;
  // Stays -1 for a listed owner with write type 3 and a channel list, or with a type other than 1
  // to 3. Type 3 without a list gives 4, and an unlisted owner gets 5 whatever the type.
  std::int32_t mode = -1;  // no value writes
  if (!listed) mode = 5;
  else if (writeType == 1) mode = 0;
  else if (writeType == 2 || (writeType == 3 && !channels)) mode = 4;

  // Runs before the mode is looked at, so the direct values change even when no channel values are
  // written.
  if (GroupMaterialBlock* b = Surface_Block(owner)) {
    GroupMaterialBlock& block = *b;
    Surface_StoreFlgc(owner, record.flgc);
    block.values[0] = record.flgo;
    block.values[1] = record.flgr;
    block.values[2] = record.ttpe;
    block.values[3] = record.tmat;
    block.values[4] = record.tpet;
    block.values[5] = record.ltpe;
    block.factors[0] = record.rddo;
    block.factors[1] = record.rddl;
  }
  if (mode < 0) {
    // The list's keys come whole instead of the record's values at one time.
    if (!channels) return;
    SurfaceChannelIndex index(SurfaceTree(owner));
    for (Channel* c = channels; c; c = Channel_Next(c))
      if (c->group == 2 || c->group == 3) Channel_AssignFrom(index.Find(c->id), c);
    return;
  }
  SurfaceChannelIndex index(SurfaceTree(owner));
  // The table's accessors take a mutable record, so they work on a copy of the const argument.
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

void Surface_ApplyRecordWithUndo(Element* owner, const MaterialRecord& record, Channel* channels,
                                 std::int32_t writeType) {
  const GroupMaterialBlock* block = Surface_Block(owner);
  // An owner without a block is left alone here, channels included, although Surface_WriteRecord
  // by itself would still store its channels.
  if (!block) return;
  // Copied now because the write changes the option word in place.
  const std::int32_t previous = std::int32_t(block->optionWord);
  // Has to come before the write, while the block still holds the old values.
  Surface_RecordDirectFields(owner);
  Surface_WriteRecord(record, owner, channels, writeType);
  Surface_PostFlagChange(&previous, owner);
}
