/*
 * Answers the small plug-in callbacks and runs the progress display behind 'STAT'. Handlers that
 * use the block check it before touching it: some need a live instance named in it, while others
 * accept a block that is merely not null. The display state is shared by the whole library and
 * follows one order: it is armed, the next 'STAT' call opens it, later calls advance it, and
 * closing pops what was pushed and resets it.
 */
#include <cstring>

#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/cancel_key_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/ticks.h"

namespace {

constexpr int kStatusTitleList = 25107;
constexpr int kStatusTitleItem = 13;
constexpr std::uint32_t kStatusInterval = 30;  // ticks between progress updates

struct StatusDisplay {
  // A display can be armed without being open. The phase count records the pushes still to be
  // popped at close.
  bool armed = false;
  bool open = false;
  int phases = 0;
};
StatusDisplay gStatus;

}  // namespace

std::int16_t PlugInCallbackCHEK(std::uint32_t, void* block) {
  if (!PlugInBlockInstance(block)) return kPlugInBadRecordErr;
  return PlugInCallbackSupported(static_cast<HostCheckBlock*>(block)->code);
}

std::int16_t PlugInCallbackCREA(std::uint32_t, void* block) {
  if (!block) return kPlugInBadRecordErr;
  static_cast<HostCreatorBlock*>(block)->kind = kHostKindAnimator;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackVERS(std::uint32_t, void* block) {
  if (!block) return kPlugInBadRecordErr;
  auto* version = static_cast<HostVersionBlock*>(block);
  version->version = 9;
  std::memset(version->words, 0, sizeof version->words);
  static constexpr char kText[] = "8.0.0";
  // The text is a counted string: the array holds 6 bytes with its terminator, so the length byte
  // is 5 and only the five characters follow it.
  version->text[0] = std::uint8_t(sizeof kText - 1);
  std::memcpy(version->text + 1, kText, sizeof kText - 1);
  version->region = Atlas::MakeFourCC("USA_");
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackBACK(std::uint32_t, void* block) {
  PlugInInstance* instance = PlugInBlockInstance(block);
  if (!instance) return kPlugInBadRecordErr;
  // A plug-in lifts only the suspensions it made: an unmatched resume would
  // undo one of the host's.
  if (static_cast<HostBackBlock*>(block)->resume == 1) {
    if (instance->queueSuspensions > 0) {
      --instance->queueSuspensions;
      ChangeQueue_SuspendPop();
    }
  } else {
    // Every resume value other than 1 suspends. The count goes up only once the push has returned,
    // so it never covers a suspension that was not made.
    ChangeQueue_SuspendPush();
    ++instance->queueSuspensions;
  }
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackCFIG(std::uint32_t, void*) { return kPlugInNoErr; }

std::int16_t PlugInCallbackDUPG(std::uint32_t, void*) { return kPlugInFeatureErr; }

std::int16_t PlugInCallbackSTAT(std::uint32_t, void* block) {
  if (!PlugInBlockInstance(block)) return kPlugInBadRecordErr;
  auto* status = static_cast<HostStatusBlock*>(block);
  UserFeedbackServices* feedback = UserFeedback::Get();
  // The title is pushed on the first call after arming, so a regeneration that never calls 'STAT'
  // shows nothing.
  if (gStatus.armed && !gStatus.open && feedback) {
    FWStr<255> title;
    title.SetFromStringList(kStatusTitleList, kStatusTitleItem);
    feedback->StatusStackPush(title);
    gStatus.open = true;
  }
  if (gStatus.open) {
    const std::uint32_t now = FWTickCount();
    // A display that has no phase yet pushes one first, whatever time a block
    // kept from an earlier display holds: no value goes to a phase not ours.
    if (status->nextUpdate == 0 || gStatus.phases == 0) {
      FWStr<255> first, second;
      PlugInGetCountedString(status->firstLine, first);
      PlugInGetCountedString(status->secondLine, second);
      feedback->User_PushProgressPhase(first, second, status->minimum, status->maximum, kStatusInterval);
      ++gStatus.phases;
      status->nextUpdate = now + kStatusInterval;
    } else if (std::int32_t(now - status->nextUpdate) > 0) {
      // The signed difference keeps working when the tick count wraps: a due time of 0xFFFFFFF0
      // and a present time of 0x10 differ by 32, which is past due. The test is strict, so an
      // update at tick 1000 lets the next one through at 1031.
      feedback->User_SetProgress(status->current);
      status->nextUpdate = now + kStatusInterval;
    }
    // The sum can wrap to exactly 0, as 0xFFFFFFE2 + 30 does, and the next call would then push a
    // second phase.
    if (status->nextUpdate == 0) status->nextUpdate = 1;  // 0 means "not yet shown"
  }
  // The cursor and the cancel key are served even when no display is armed or open.
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  CancelKeyServices* cancel = CancelKey::Get();
  return cancel && cancel->User_IsCancelKeyDown() ? kPlugInCanceledErr : kPlugInNoErr;
}

void PlugInStatusArm() { gStatus.armed = true; }

// Phases are popped before the title because they were pushed after it. The reset also clears the
// armed mark, so a later 'STAT' opens nothing until the display is armed again.
void PlugInStatusClose() {
  if (gStatus.open) {
    if (UserFeedbackServices* feedback = UserFeedback::Get()) {
      for (; gStatus.phases > 0; --gStatus.phases) feedback->User_PopProgressPhase();
      feedback->User_PopStatus();
    }
  }
  gStatus = StatusDisplay{};
}

bool PlugInStatusIsOpen() { return gStatus.open; }
