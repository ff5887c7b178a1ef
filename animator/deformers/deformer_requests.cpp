// Requests from a deformer context to its element.
#include "animator/deformers/deformer_requests.h"

// The context is stamped in here, so callers fill in only what their code needs. Answers come back
// in the caller's own record, whose address the callback gets; without a callback that record's
// answer fields keep what the caller put there.
std::int32_t DeformerSendRequest(DeformerContext* context, Atlas::FourCC code, DeformerRequest& request) {
  if (!context || !context->callback) return 0;
  request.context = context;
  return context->callback(code, &request);
}

void DeformerNotifyChannelUpdate(DeformerContext* context, Atlas::FourCC code) {
  DeformerRequest r;
  r.code = code;
  DeformerSendRequest(context, DeformRequest::kNotify, r);
}

// The track code travels in the record's `code` field, while the callback's own code argument
// stays 'TRAK'; the answer is dropped.
void DeformerNotifyTrack(DeformerContext* context, Atlas::FourCC code) {
  DeformerRequest r;
  r.code = code;
  DeformerSendRequest(context, DeformRequest::kTrack, r);
}

void DeformerRecordRemoval(DeformerContext* context, std::int32_t id, std::int32_t code) {
  DeformerRequest r;
  r.id = id;
  r.code = static_cast<Atlas::FourCC>(code);
  DeformerSendRequest(context, DeformRequest::kRecordRemoval, r);
}
