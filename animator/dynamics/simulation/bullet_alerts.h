#pragma once
// The run's messages (string list 25102) and the bad-element dialog (807),
// which lists the members that stand in the way of a simulation.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Element;

// The kinds of the bad-element dialog.
enum BadElementKind : std::int32_t {
  kBadLockedDynamic = 0,      // will be unlocked
  kBadControlledDynamic = 1,  // stops the run
  kBadUnlockedStatic = 2,     // stops the run
  kBadMember = 3,             // skin data, or no shape could be made
  kBadLinkedVehiclePart = 4,  // link bits will be cleared
  kBadControlledVehiclePart = 5,
  kBadLockedVehiclePart = 6,  // will be unlocked and made dynamic
  kBadClampedJoint = 7,       // a warning: the joint's y angle was held within a quarter turn
};

// The list's message for the kind.
std::int32_t BulletBadElementsMessage(std::int32_t kind);
// Item 6 is inactive for the kinds that stop the run whatever the answer,
// and for the warning, which fixes nothing.
bool BulletBadElementsFixesNothing(std::int32_t kind);
// Dialog 807 with the elements; true for OK.
bool BulletBadElementsDialog(const std::vector<Element*>& elements, std::int32_t kind);
// Tests answer the dialog: the element names, the kind and the message's
// text reach the answerer in place of the modal dialog (null: the dialog).
using BulletBadElementsAnswer =
    std::function<bool(const std::vector<std::string>& names, std::int32_t kind, const std::string& message)>;
void BulletSetBadElementsAnswer(BulletBadElementsAnswer answer);

// "<null node>" for none.
std::string BulletElementName(const Element* element);
// The message's text with the element's name for "^0" (a caution alert,
// the session dialog brought forward); false.
bool BulletAlert(std::int32_t message, const Element* element);
bool BulletAlertText(std::int32_t message, const std::string& text);
// -2 gives message 229, -1 228, any other code is the message; false.
bool BulletVehicleError(std::int32_t code, const Element* element);

constexpr std::int32_t kBulletNoSetMessage = 205;
constexpr std::int32_t kBulletShortAnimationMessage = 223;
constexpr std::int32_t kBulletFrameRateMessage = 239;
constexpr std::int32_t kBulletSessionScaleMessage = 255;
