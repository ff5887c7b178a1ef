#pragma once
// Services of render stages that are built later are declared with this
// mark: until a stage defines them their address is null, and callers test
// it (StageReady) before calling.  A stage that lands defines its functions
// in its own folder and removes the mark from their declarations.
#define LATER_STAGE __attribute__((weak))

struct UFFileRec;

template <class... F>
bool StageReady(F*... functions) {
  return ((functions != nullptr) && ...);
}

// Reports 'CTRL' 51 (with the file, when given) unless the stage is ready;
// true when it is missing.
bool StageMissing(bool ready, const UFFileRec* file = nullptr);
