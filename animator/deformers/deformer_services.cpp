// The deformers' service callback: channel services become requests on
// the element's context callback.
#include "animator/deformers/deformer_services.h"

#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/display/manipulators/manipulators.h"
#include "animator/display/primitives/handle_shapes.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "base/math/matrix4.h"

namespace {

// The handle shapes every deformer shares, made on first use.
DisplayPSegment& Segment() {
  // One shape serves every caller, so its ends hold only until the next handle: they must be set
  // again right before each draw or pick.
  static DisplayPSegment segment(3);
  return segment;
}
DisplayPCube& Knob() {
  static DisplayPCube knob(7);
  return knob;
}
const std::uint8_t* HandleColour() { return handle_colour::kYellow; }

// Draws or picks one handle, the service code choosing both shape and action. A draw always
// answers 0; a pick answers kDeformerHandleHit or 0.
std::int32_t Handle(Atlas::FourCC service, const DeformerServiceRequest& r) {
  namespace S = DeformService;
  const bool segment = service == S::kDrawLine || service == S::kPickLine;
  // A knob needs only `start`, a segment both ends. The 0 for a missing pointer reads to a picking
  // caller as a plain miss.
  if (!r.start || (segment && !r.end) || !r.view || !r.drawer) return 0;
  DisplayPrimitive* shape = nullptr;
  if (segment) {
    Segment().SetEnds(r.start[0], r.start[1], r.start[2], r.end[0], r.end[1], r.end[2]);
    shape = &Segment();
  } else {
    Knob().SetCenter(r.start[0], r.start[1], r.start[2]);
    shape = &Knob();
  }
  // Without a matrix the handle is in world space; the shapes place and size
  // themselves only through one.
  static const Atlas::Matrix4 kWorld;
  const Atlas::Matrix4* matrix = r.matrix ? r.matrix : &kWorld;
  if (service == S::kDrawLine || service == S::kDrawKnob) {
    shape->Draw(r.view, r.drawer, matrix, HandleColour());
    return 0;
  }
  // Whatever positive value the hit test gives is folded into the one hit code, so 1 and 3 both
  // answer 10.
  return shape->HitTestPoint(r.view, r.drawer, matrix, r.mouse) > 0 ? kDeformerHandleHit : 0;
}

}  // namespace

// Turns a service into a request on the element's callback, or into a handle drawn or picked on
// the spot. The size is compared before any field is read, so a caller built with another layout
// of the record is turned away as an unknown message.
std::int32_t DeformerContextCallback(Atlas::FourCC service, std::int32_t size, DeformerServiceRequest* request) {
  if (size != static_cast<std::int32_t>(sizeof(DeformerServiceRequest)) || !request) return kDeformerUnknownMessage;
  namespace S = DeformService;
  const bool bones = service == S::kBoneListBegin || service == S::kBoneInfo || service == S::kBoneActive ||
                     service == S::kBoneListRelease;
  // Without a context the services do nothing and say so; the bone services
  // refuse, since an empty answer would pass for a bone list of none.
  if (!request->context) return bones ? kDeformerRefused : 0;
  namespace R = DeformRequest;
  // Only the value and its kind are common to the channel services; each case adds the ids it
  // needs, and the other fields keep their defaults.
  DeformerRequest q;
  q.valueKind = request->valueKind;
  q.value = request->value;
  switch (service) {
    case S::kAddChannel: {
      // The ids arrive as pointers and are passed on by value, so all three must be there before
      // anything is sent.
      if (!request->previous || !request->parent || !request->result) return kDeformerRefused;
      q.name = request->name;
      q.previous = *request->previous;
      q.parent = *request->parent;
      const std::int32_t answer = DeformerSendRequest(request->context, R::kAddChannel, q);
      // The caller's id is written only on an answer of 0; after any other answer it still holds
      // its earlier value.
      if (answer == 0) *request->result = q.result;
      return answer;
    }
    case S::kGetChannel:
    case S::kSetChannel:
      if (!request->channel) return kDeformerRefused;
      q.id = *request->channel;
      return DeformerSendRequest(request->context, service == S::kGetChannel ? R::kGetChannel : R::kSetChannel, q);
    case S::kRemoveChannel:
      if (!request->channel) return kDeformerRefused;
      q.id = *request->channel;
      return DeformerSendRequest(request->context, R::kRemoveChannel, q);
    case S::kBoneListBegin:
    case S::kBoneInfo:
    case S::kBoneActive:
    case S::kBoneListRelease: {
      // The callback is tested here as well because DeformerSendRequest answers 0 without one,
      // which a caller could not tell from an empty bone list.
      if (!request->bone || !request->context->callback) return kDeformerRefused;
      q.bone = request->bone;
      const Atlas::FourCC code = service == S::kBoneListBegin ? R::kBoneList
                                 : service == S::kBoneInfo    ? R::kBoneInfo
                                 : service == S::kBoneActive  ? R::kBoneActive
                                                              : R::kBoneRelease;
      return DeformerSendRequest(request->context, code, q);
    }
    case S::kDrawLine:
    case S::kDrawKnob:
    case S::kPickLine:
    case S::kPickKnob:
      // Handles never reach the element's callback, yet they still need a context, since the test
      // before the switch has already answered 0 without one.
      return Handle(service, *request);
    default:
      return kDeformerUnknownMessage;
  }
}
