#pragma once
// The constraint menu's commands: a kind chosen for the selected elements,
// each checked before it waits for its target, the target picked in a view
// given to every waiting element in one undo step, and the refusals
// reported once per command.
#include <cstdint>
#include <string>
#include <vector>

struct Element;

// Why an element was refused (0: it was not).
enum ConstraintCommandCode : std::int32_t {
  kConstraintOk = 0,
  kConstraintMovedByIK = 1,
  kConstraintHasSkin = 2,
  kConstraintNotApplicable = 3,
  kConstraintOverlaps = 4,
  kConstraintTargetIsElement = 5,
  kConstraintTargetRefused = 6,
  kConstraintTargetCycle = 7,
  kConstraintTargetDuplicate = 8,
};

struct ConstraintCommandEntry {
  Element* element = nullptr;
  std::int32_t code = kConstraintOk;
};

void ConstraintSetCurrentKind(std::int32_t kindIndex);
std::int32_t ConstraintCurrentKind();
// The elements waiting for the target (the command's own array).
std::vector<Element*>& ConstraintPendingElements();

// The selected elements that can take the kind go into `pending`; the
// others are reported.  False with nothing pending, also when the user
// declined to have the kind lock channels.
bool ConstraintPreparePending(std::int32_t kindIndex, std::vector<Element*>& pending);
// The first rule that refuses the element sets its code; the first element
// whose channels the kind would lock asks the user once (`ask` cleared).
// False when the user declined.
bool ConstraintCheckElement(std::int32_t kindIndex, ConstraintCommandEntry& entry, bool& ask);
// The target for the element's constraint of the kind; a refusal sets
// codes 5 to 8 and changes nothing.
void ConstraintAttachTarget(std::int32_t kindIndex, ConstraintCommandEntry& entry, Element* target);
// Every pending element gets the target for the current kind, in one undo
// step; the refusals are reported.  Answers false (the pick tool goes on).
bool ConstraintDropTargets(Element* target, const std::vector<Element*>& pending);
// Leaves the pick: current kind 0, nothing pending.
void ConstraintListReset();

// One alert for a lone refused entry, else the error list of every refused one.
void ConstraintReportErrors(const std::vector<ConstraintCommandEntry>& entries);
// The rows of the error list: text n of list 26001 for code n, the element's
// name for "^0".
std::vector<std::string> ConstraintErrorRows(const std::vector<ConstraintCommandEntry>& entries);

// The pick tool's click on an element: the pending elements take it.
void ConstraintTargetPicked(Element* target);

// The kinds the shell's menus list and apply, and the list of pending
// elements its pick tool clears.
void ConstraintCommands_Install();
