/*
 * Resolves a position or rotation into channel pointers and writes drag vectors through them. The
 * bind methods fill two sets of three slots. The four public apply methods differ only in the Form
 * they pass to Write, which picks the layout from the filled slots and sends each component to its
 * channel. Bind before applying: an unbound part is silently skipped. The slots are plain pointers
 * looked up once and kept until the next bind, so they must not outlive the channels they point
 * to.
 */
#include "animator/views/transform_channel_binding.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_key_edits.h"
#include "animator/channels/channel_undo.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/transform_channels.h"
#include "animator/scene/element_access.h"

namespace {

// Display options 1 and 2 say whether the element keeps position and
// rotation channels at all.
int DisplayOptionOf(int part) { return part == TransformRotation ? 2 : 1; }

}  // namespace

TransformChannelBinding::TransformChannelBinding(Element* element) : element_(element) {}

// The slots are cleared first, so a failed bind leaves no channel from an earlier one. The mode
// comes from the element's option bits, and any mode other than 1 or 2 leaves the slots empty.
// Success is judged by the x slot alone, the same slot Write tests before it touches a part.
bool TransformChannelBinding::Bind(Channel* slots[3], int part) {
  slots[0] = slots[1] = slots[2] = nullptr;
  if (!element_ || !Element_HasDisplayOption(element_, DisplayOptionOf(part))) return false;
  const std::uint32_t mode = TransformPart_Mode(Element_GetOptionBits(element_), part);
  const TransformPartChannels ids = TransformPart_Channels(part);
  Channel* head = Element_GetChannels(element_);
  if (mode == 1) {
    slots[0] = Channel_FindById(head, ids.vector);
  } else if (mode == 2) {
    for (int i = 0; i < 3; ++i) slots[i] = Channel_FindById(head, ids.components[i]);
  }
  return slots[0] != nullptr;
}

bool TransformChannelBinding::BindPosition() { return Bind(position_, TransformPosition); }

bool TransformChannelBinding::BindRotation() { return Bind(rotation_, TransformRotation); }

void TransformChannelBinding::BindChannels(std::int32_t idX, std::int32_t idY, std::int32_t idZ) {
  Channel* head = element_ ? Element_GetChannels(element_) : nullptr;
  const std::int32_t ids[3] = {idX, idY, idZ};
  // An id of 0 means no channel for that axis. A null element gives a null head, so all three
  // slots end up empty.
  for (int i = 0; i < 3; ++i) position_[i] = ids[i] && head ? Channel_FindById(head, ids[i]) : nullptr;
}

void TransformChannelBinding::ApplyWithUndo(const double* position, const double* rotation) {
  Write(Form::ValueWithUndo, position, rotation);
}

void TransformChannelBinding::ApplyKeysWithUndo(const double* position, const double* rotation) {
  Write(Form::KeysWithUndo, position, rotation);
}

void TransformChannelBinding::Apply(const double* position, const double* rotation) {
  Write(Form::Value, position, rotation);
}

void TransformChannelBinding::ApplyKeys(const double* position, const double* rotation) {
  Write(Form::Keys, position, rotation);
}

void TransformChannelBinding::Write(Form form, const double* position, const double* rotation) {
  auto put = [form](Channel* c, std::int16_t type, const void* value) {
    if (!Channel_IsEditable(c)) return;
    const bool keyForm = form == Form::KeysWithUndo || form == Form::Keys;
    // Key forms carry changes rather than values, so they apply only to a channel with several
    // keys. Any other channel is left as it is.
    if (keyForm && !Channel_HasSeveralKeys(c)) return;
    switch (form) {
      case Form::ValueWithUndo:
        Channel_SetValue(c, type, value, 0);
        break;
      case Form::KeysWithUndo:
        // The channels' own key-drag start records nothing in the frame
        // time mode, yet the keys move in every mode: keep the whole curves.
        if (gProjectTime.timeMode == 3)
          UndoChannelCurves(c);
        else
          Channel_BeginKeysDrag(c, type, value);
        Channel_DragKeys(c, type, value);
        Channel_RetimeCurrent(c);
        break;
      case Form::Value:
        // The current key (or constant) takes the value, and the current
        // value shows it at once in every time mode.
        Channel_DragValue(c, type, value);
        // The value is passed on twice, first to the key and then to the current value. Without
        // the second call the display could lag behind the drag.
        Channel_StoreCurrent(c, type, value);
        break;
      case Form::Keys:
        Channel_DragKeys(c, type, value);
        Channel_ReevaluateForTimeMode(c);
        break;
    }
  };
  auto write = [&put](Channel* const slots[3], const double* v) {
    if (!v || !slots[0]) return;
    // The y slot decides the layout. With y empty, x takes all three doubles as one value, so v
    // must hold three. With y filled, each channel takes its own double, and z may be missing.
    if (slots[1]) {
      put(slots[1], ValueTypeDouble, &v[1]);
      if (slots[2]) put(slots[2], ValueTypeDouble, &v[2]);
      put(slots[0], ValueTypeDouble, &v[0]);
    } else {
      put(slots[0], ValueTypeThree, v);
    }
  };
  write(position_, position);
  write(rotation_, rotation);
}
