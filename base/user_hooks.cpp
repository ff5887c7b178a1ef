#include "base/user_hooks.h"

#include <cstdio>

#include "base/fw_string.h"

UserHooks& User_Hooks() {
  static UserHooks hooks;
  return hooks;
}

UserHooks User_SetHooks(UserHooks hooks) {
  UserHooks previous = User_Hooks();
  User_Hooks() = std::move(hooks);
  return previous;
}

void AnimateBusyCursor() {
  if (User_Hooks().animateBusyCursor) User_Hooks().animateBusyCursor();
}

void User_SetProgress(std::int32_t value) {
  if (User_Hooks().setProgress) User_Hooks().setProgress(value);
}

void User_PollCancelKey(std::uint8_t& cancelled) {
  if (User_Hooks().pollCancelKey) User_Hooks().pollCancelKey(cancelled);
}

bool User_AskDecision(const FWString& question) {
  if (User_Hooks().askDecision) return User_Hooks().askDecision(question);
  return true;  // the default button
}

void User_PresentFailure(const FWString& sentence) {
  if (User_Hooks().presentFailure) {
    User_Hooks().presentFailure(sentence);
  } else {
    std::fprintf(stderr, "%s\n", sentence.CString());
  }
}
