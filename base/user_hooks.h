#pragma once
// Services the base library asks of the program's shell and user interface:
// the busy cursor, the progress meter, the keyboard cancel, yes/no questions
// and the alert that shows a failure. Base cannot reach the shell or the
// framework, so each is a replaceable hook;
// the defaults are harmless (no cursor, no progress, cancel never pressed,
// the default answer, failures written to stderr). The program installs its
// own at start-up; tests install doubles.
#include <cstdint>
#include <functional>

class FWString;

struct UserHooks {
  // Advances the busy cursor's animation when one is active.
  std::function<void()> animateBusyCursor;
  // Sets the progress value of the current phase.
  std::function<void(std::int32_t value)> setProgress;
  // Sets cancelled to true when cancel checking is on and the cancel key is down.
  std::function<void(std::uint8_t& cancelled)> pollCancelKey;
  // Asks the user a yes/no question; true for the default button.
  std::function<bool(const FWString& question)> askDecision;
  // Shows a failure sentence to the user (the framework's message alert).
  std::function<void(const FWString& sentence)> presentFailure;
};

// The hooks in force; a member left empty falls back to its default.
UserHooks& User_Hooks();
// Installs hooks and returns those they replace (for a scope to restore).
UserHooks User_SetHooks(UserHooks hooks);

void AnimateBusyCursor();
void User_SetProgress(std::int32_t value);
void User_PollCancelKey(std::uint8_t& cancelled);
bool User_AskDecision(const FWString& question);
void User_PresentFailure(const FWString& sentence);
