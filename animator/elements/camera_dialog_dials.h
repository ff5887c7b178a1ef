#pragma once
// What the camera and light dialogs share of their colour buttons and roll
// dials: a colour button over a colour channel, and the roll dragged on an
// artificial horizon, live on the element while it moves and set with undo
// on release.
#include <cstdint>

struct Channel;
struct Element;
struct ViewRedrawJob;
class FWWindow;

// The button shows the channel's value now (every byte 255 when there is no
// such channel).
void ElementShowChannelColour(FWWindow* dialog, std::int32_t button, Element* element, std::int32_t channel);
// A button whose colour differs from the channel's sets it along the
// channel's curve (in the caller's undo step); true when it did.
bool ElementTakeChannelColour(FWWindow* dialog, std::int32_t button, Element* element, std::int32_t channel);

// A dial made in the placeholder's frame, and the roll shown on it.
void ElementInstallDial(FWWindow* dialog, std::int32_t placeholder, std::int32_t dial);
void ElementShowRoll(FWWindow* dialog, std::int32_t placeholder, std::int32_t dial, double roll);

// The roll drag of one dial: from its press to its release.
class ElementRollDrag {
 public:
  using Rebuild = void (*)(Element* element, const double position[3], const double target[3], double roll);
  ~ElementRollDrag();
  // Remembers the element's position, target point and roll channel; with
  // `follow` the camera view redraws while it moves.
  void Press(Element* element, bool follow);
  // The roll as the channel's current value (no key, no undo), the matrix
  // rebuilt, the constraints that depend on the element solved.
  void Move(Element* element, double roll, Rebuild rebuild);
  // The roll keyed with undo in one step; false when no drag of the element
  // was pressed.
  bool Release(Element* element, double roll);
  // One tracking phase of the dial (0 press, 1 move, 2 release); true on
  // the release of a pressed drag, when the roll was keyed.
  bool Track(Element* element, std::int32_t phase, double roll, bool follow, Rebuild rebuild);
  // Ends a drag whose element or dialog goes.
  void Forget();
  bool Running() const { return element_ != nullptr; }

 private:
  void FinishJob();
  Element* element_ = nullptr;
  double position_[3] = {0, 0, 0}, target_[3] = {0, 0, 0};
  Channel* roll_ = nullptr;
  ViewRedrawJob* job_ = nullptr;
};
