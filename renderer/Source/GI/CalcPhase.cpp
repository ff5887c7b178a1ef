/*
 * Turns finished work items into ticks of one progress bar. Each Begin opens a range of ticks
 * where the previous phase's range ended, Add counts items from any thread, and Update maps the
 * count into that range and reports it.
 */
#include "renderer/Source/GI/CalcPhase.h"

#include <omp.h>

#include <atomic>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"

void CCalcPhase::Init(std::int32_t t) {
  total = t;
  firstTick = lastTick = 0;
}

void CCalcPhase::Begin(std::int32_t share, std::int32_t n) {
  items = n;
  firstTick = lastTick;
  std::atomic_ref<std::int32_t>(done).store(0);
  // With total 200, shares of 30 and then 50 give ticks 0 to 60 and 60 to 160.
  lastTick = static_cast<std::int32_t>(lastTick + std::int64_t(share) * total / 100);
}

std::int32_t CCalcPhase::Tick(std::int32_t doneCount) const {
  return static_cast<std::int32_t>(firstTick + std::int64_t(doneCount) * (lastTick - firstTick) / items);
}

void CCalcPhase::Update(std::int32_t doneCount) const {
  // Tick divides by items, so an empty phase must leave here.
  if (items == 0) return;
  const std::int32_t tick = Tick(doneCount);
  if (HostRecordGet32(kHRStatusTick) != 0) {
    StatusUpdateV(tick);
    HostRecordSet32(kHRStatusTick, 0);
  }
  if (!UEAborted()) HostProgressCall();
}

void CCalcPhase::Add(std::int32_t n) {
  // fetch_add returns the count before the addition.
  const std::int32_t now = std::atomic_ref<std::int32_t>(done).fetch_add(n) + n;
  if (omp_get_thread_num() == 0) Update(now);
}

void CBufferGI::BeginCalcPhase(std::int32_t share, std::int32_t items) { mCalcPhase.Begin(share, items); }

void CBufferGI::UpdateCalcPhase(std::int32_t n) { mCalcPhase.Add(n); }
