/*
 * Takes the place of the Bezier deformer's message handler while a log is set as current, and
 * otherwise passes each message straight through. The exchange rests on the linker's wrap option,
 * which sends calls of the handler to the __wrap_ function and keeps the real one reachable under
 * the __real_ name. Messages answered here are recorded in the log, whose startAnswer also steers
 * the start of a drag. A drag runs start, step, end, with the track block's state carrying the
 * grabbed handle from one to the next.
 */
#include "animator/deformers/tests/views/handle_kind_double.h"

#include <algorithm>

#include "animator/deformers/deformer_services.h"
#include "animator/deformers/deformer_handle_messages.h"

// What follows __real_ must be the handler's mangled name to the letter: 19 is the length of
// DeformBezierHandler, and j, i and P21 spell the parameter types, so a changed signature changes
// this name and the __wrap_ one.
extern "C" std::int32_t __real__Z19DeformBezierHandlerjiP21DeformerMessageHeader(Atlas::FourCC, std::int32_t,
                                                                                  DeformerMessageHeader*);

namespace deformers_test {

HandleKindLog* HandleKindLog::current = nullptr;

std::int32_t HandleKindLog::Count(const std::string& message) const {
  return std::int32_t(std::count(messages.begin(), messages.end(), message));
}

// Gives the live control point, not a copy, so a caller sees where a drag step has moved it.
DeformPoint& HandleOf(DeformerNode* node) { return node->record.settings.bezier.controls[0]; }

}  // namespace deformers_test

namespace {

using deformers_test::HandleKindLog;
namespace M = DeformMessage;

std::int32_t Service(DeformerMessageHeader& header, Atlas::FourCC service, const double* at, ViewRecord* view,
                     GeometryDrawer* drawer, const Atlas::Matrix4* matrix, FWPoint mouse = {}) {
  // The request lives on this stack frame, so the callback can use it only during the call.
  DeformerServiceRequest r;
  r.context = header.context;
  r.start = at;
  r.view = view;
  r.drawer = drawer;
  r.matrix = matrix;
  r.mouse = mouse;
  return header.callback(service, std::int32_t(sizeof r), &r);
}

}  // namespace

extern "C" std::int32_t __wrap__Z19DeformBezierHandlerjiP21DeformerMessageHeader(Atlas::FourCC message,
                                                                                  std::int32_t size,
                                                                                  DeformerMessageHeader* block) {
  HandleKindLog* log = HandleKindLog::current;
  if (!log) return __real__Z19DeformBezierHandlerjiP21DeformerMessageHeader(message, size, block);
  if (message == M::kOptions) {
    log->messages.push_back("DINT");
    return 0;
  }
  if (message == M::kDrawHandles) {
    auto* b = DeformerBlockAs<DeformerDrawBlock>(size, block);
    // A refused block returns before the log is touched, so messages lists only the ones really
    // answered.
    if (!b || !b->deformer) return kDeformerRefused;
    log->messages.push_back("DDRW");
    log->drawMatrix = *b->matrix;
    Service(*b, DeformService::kDrawKnob, b->deformer->settings.bezier.controls[0].data(), b->view, b->drawer,
            b->matrix);
    return 0;
  }
  if (message == M::kPickHandle) {
    auto* b = DeformerBlockAs<DeformerPickBlock>(size, block);
    if (!b || !b->deformer || !b->handle) return kDeformerRefused;
    log->messages.push_back("DPCK");
    log->pickMatrix = *b->matrix;
    log->knobHit = Service(*b, DeformService::kPickKnob, b->deformer->settings.bezier.controls[0].data(), b->view,
                           b->drawer, b->matrix, b->mouse);
    *b->handle = log->knobHit == kDeformerHandleHit ? 1 : 0;
    return 0;
  }
  if (message == M::kTrackHandle) {
    auto* b = DeformerBlockAs<DeformerTrackBlock>(size, block);
    if (!b || !b->deformer) return kDeformerRefused;
    DeformPoint& knob = b->deformer->settings.bezier.controls[0];
    if (b->phase == M::kTrackStart) {
      log->messages.push_back("DTR1");
      // The forced answer comes before the handle test, so it holds even when no handle was
      // grabbed.
      if (log->startAnswer != 0) return log->startAnswer;
      if (b->handle <= 0) return kDeformerTrackedItself;
      std::copy(knob.begin(), knob.end(), b->position);
      b->state = b->handle;
    } else if (b->phase == M::kTrackStep) {
      log->messages.push_back("DTR2");
      // Steps add up: a knob at 10 given offsets 2 and 2 ends at 14.
      if (b->state == 1)
        for (int i = 0; i < 3; ++i) knob[i] += b->offset[i];
    } else if (b->phase == M::kTrackEnd) {
      log->messages.push_back("DTR3");
    }
    return 0;
  }
  return __real__Z19DeformBezierHandlerjiP21DeformerMessageHeader(message, size, block);
}
