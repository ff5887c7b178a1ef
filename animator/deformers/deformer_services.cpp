// The deformers' service callback: channel services become requests on
// the element's context callback.
#include "animator/deformers/deformer_services.h"

#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"

std::int32_t DeformerContextCallback(Atlas::FourCC service, std::int32_t size, DeformerServiceRequest* request) {
  if (size != static_cast<std::int32_t>(sizeof(DeformerServiceRequest)) || !request) return kDeformerUnknownMessage;
  if (!request->context) return 0;
  namespace S = DeformService;
  namespace R = DeformRequest;
  DeformerRequest q;
  q.valueKind = request->valueKind;
  q.value = request->value;
  switch (service) {
    case S::kAddChannel: {
      if (!request->previous || !request->parent || !request->result) return kDeformerRefused;
      q.name = request->name;
      q.previous = *request->previous;
      q.parent = *request->parent;
      const std::int32_t answer = DeformerSendRequest(request->context, R::kAddChannel, q);
      if (answer == 0) *request->result = q.result;
      return answer;
    }
    case S::kGetChannel:
    case S::kSetChannel:
      if (!request->channel) return kDeformerRefused;
      q.id = *request->channel;
      return DeformerSendRequest(request->context, service == S::kGetChannel ? R::kGetChannel : R::kSetChannel, q);
    case S::kDrawLine:
    case S::kDrawKnob:
    case S::kPickLine:
    case S::kPickKnob:
      // No handle primitives in this program yet: nothing drawn, nothing hit.
      return 0;
    default:
      return kDeformerUnknownMessage;
  }
}
