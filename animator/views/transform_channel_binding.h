#pragma once
// The channels that hold an element's position and rotation, whichever
// channel layout the element uses, and the four ways a drag writes vectors
// into them.  A slot set at x alone is one three-component channel; with y
// (and z) bound each axis is a scalar channel of its own.
#include <cstdint>

struct Channel;
struct Element;

class TransformChannelBinding {
 public:
  explicit TransformChannelBinding(Element* element);

  // Position mode 1: channel 1010 at x; mode 2: 1030, 1040, 1050.  Other
  // modes, or an element without position channels, bind nothing.  True
  // when something was bound.
  bool BindPosition();
  // Rotation mode 1: 1100 at x; mode 2: 1240, 1250, 1260.
  bool BindRotation();
  // Clears the position slots, then binds each non-zero id to its slot.
  void BindChannels(std::int32_t idX, std::int32_t idY, std::int32_t idZ);

  // Either vector may be null.  The first two record undo into the open step
  // (the drag's start), the last two do not (each step of a drag).  The value
  // forms write at the current time by the key mode; the key forms move the
  // selected keys (or the current key) of an animated channel by the vectors,
  // which are changes, not values.  A channel that cannot be edited is left
  // alone by all four.
  void ApplyWithUndo(const double* position, const double* rotation);
  void ApplyKeysWithUndo(const double* position, const double* rotation);
  void Apply(const double* position, const double* rotation);
  void ApplyKeys(const double* position, const double* rotation);

  Element* GetElement() const { return element_; }
  Channel* PositionSlot(int axis) const { return position_[axis]; }
  Channel* RotationSlot(int axis) const { return rotation_[axis]; }

 private:
  enum class Form { ValueWithUndo, KeysWithUndo, Value, Keys };
  void Write(Form form, const double* position, const double* rotation);
  bool Bind(Channel* slots[3], int part);

  Element* element_;
  Channel* position_[3] = {nullptr, nullptr, nullptr};
  Channel* rotation_[3] = {nullptr, nullptr, nullptr};
};
