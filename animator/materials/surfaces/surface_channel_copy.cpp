#include "animator/materials/surfaces/surface_channel_copy.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/scene/undo_services.h"

void CopySurfaceChannel(Channel* source, Channel* target, std::int32_t mode) {
  if (!source || !target || source == target || source->valueKind != target->valueKind ||
      source->valueKind == ChannelFolder)
    return;
  if (mode == 1) {
    Channel_TakeValueAtZero(target, source);
  } else if (mode == 2) {
    if (UndoServices* undo = Undo::Get()) {
      undo->Undo_RecordChannel(target->element, target->id);
      // The negated id records the keys of the channel's whole group.
      undo->Undo_RecordChannelKeys(target->element, -target->id);
      // The current value too: the curves alone come back without it.
      undo->Undo_RecordChannelCurrentValue(target->element, target->id);
    }
    // The copy replaces the curves whole, keys and key marks with them.
    Channel_CopyCurve(source, target);
    Channel_RetimeCurrent(target);
  }
}
