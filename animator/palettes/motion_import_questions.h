#pragma once
// The questions of the motion import command, behind one slot so that the
// command can be driven without the dialogs.  While nothing is installed
// the command answers every question no.
#include "base/service_slot.h"

struct MotionImportState;

class MotionImportQuestionServices {
 public:
  virtual ~MotionImportQuestionServices() = default;
  virtual bool AskUnmatchedMotion(const MotionImportState& state) = 0;
  virtual bool AskForMotionObject(MotionImportState& state) = 0;
  virtual bool AskForMotionImportOptions(MotionImportState& state, bool elementProduced) = 0;
};

using MotionImportQuestions = ServiceSlot<MotionImportQuestionServices>;
