// Switching a transform part between one vector channel and three component
// channels.  The new channels are built aside from copies; only when they
// are complete do they take the old channels' place, so a failure leaves
// the list as it was.
#include <algorithm>
#include <memory>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_scene.h"
#include "animator/channels/channel_typed.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/custom_channels.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/channels/layout_channel_services.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

// Deletes a channel that has not reached the list yet when an exception or early return leaves the
// function.
struct OwnedChannel {
  void operator()(Channel* c) const { Channel_Delete(c); }
};
using ChannelPtr = std::unique_ptr<Channel, OwnedChannel>;

// Source, group, element and parent come from the channel being replaced, so the new one belongs
// where the old one did. The pointer owns it until release().
ChannelPtr NewChannel(std::int16_t kind, std::int32_t id, const Channel* like, std::int16_t name, int interpolation) {
  ChannelDeclaration d;
  d.valueKind = kind;
  d.id = id;
  d.source = like->source;
  d.group = like->group;
  d.element = like->element;
  d.parent = like->parent;
  d.selection = 1;
  d.nameIndex = name;
  d.unit = 5;
  d.interpolation = interpolation;
  return ChannelPtr(Channel_Create(d));
}

void TellLayout(Element* element, const Channel* parent) {
  if (LayoutChannelServices* layout = LayoutChannels::Get())
    layout->Layout_UpdateElementChannel(element, parent ? parent->id : 0);
}

// Puts the chain in place of the old channels: after the first of them, then
// the old ones are unlinked and deleted.  Answers the new head.
Channel* Replace(Channel* head, std::vector<Channel*> old, Channel* chain) {
  // The first old channel is the anchor, so the chain must go in before the loop deletes it. With
  // A, x, B, y, z, C and a new v, the list becomes A, v, x, B, y, z, C and then A, v, B, C.
  Atlas::ObjectNodeInsertChainAfter(old.front(), chain);
  for (Channel* c : old) {
    head = static_cast<Channel*>(Atlas::ObjectNodeUnlink(head, c));
    Channel_Delete(c);
  }
  Channel_ResetRefCounts(head);
  return head;
}

// The times of a component's keys; a constant's is the time of its
// implicit key.
std::vector<double> KeyTimes(const CurveBlock* curve) {
  if (!curve->firstKey) return {curve->startTime};
  std::vector<double> times;
  for (const CurveKey* k = curve->firstKey; k; k = NextKey(k)) times.push_back(k->time);
  return times;
}

}  // namespace

// Builds one scalar channel per axis, chains them in x, y, z order and lets Replace delete the
// vector. Callers must go on with the returned head, since the vector may have been the first
// channel. A null head or a channel without a vector part changes nothing.
Channel* Channel_SplitVector(Channel* head, Channel* vector, const std::int32_t ids[3], const std::int16_t names[3]) {
  VectorValue* v = Channel_VectorPart(vector);
  if (!head || !v) return head;
  const int type = v->xCurve.type == CurveHermite ? int(CurveBezier) : int(v->xCurve.type);
  const CurveBlock* from[3] = {&v->xCurve, &v->yCurve, &v->zCurve};
  ChannelPtr parts[3];
  for (int i = 0; i < 3; ++i) {
    parts[i] = NewChannel(ChannelScalar, ids[i], vector, names[i], type);
    ScalarValue* s = Channel_ScalarPart(parts[i].get());
    Curve_CopyFrom(&s->valueCurve, from[i]);
    s->currentValue = VectorAxis(v->currentValue, i);
    s->previousValue = VectorAxis(v->previousValue, i);
    // A Hermite vector splits into Bezier components of the same shape.
    if (s->valueCurve.type != type) ScalarValue_SetType(s, type);
  }
  // Read now, because Replace deletes the vector before TellLayout needs them.
  Element* element = vector->element;
  Channel* parent = vector->parent;
  Atlas::ObjectNodeInsertAfter(parts[0].get(), parts[1].get());
  Atlas::ObjectNodeInsertAfter(parts[1].get(), parts[2].get());
  Channel* made[3] = {parts[0].release(), parts[1].release(), parts[2].release()};
  head = Replace(head, {vector}, made[0]);
  TellLayout(element, parent);
  for (Channel* c : made) {
    Channel_Scene().ChannelPending(c);
    Channel_ReevaluateForTimeMode(c);
  }
  return head;
}

// A vector needs the same key times on its three axes, so working copies of the components are
// first given common times, then a Hermite vector is filled from them and Replace swaps it in. A
// vectorId of 0 asks for a custom channel, whose id goes to customId unless that is null.
Channel* Channel_JoinComponents(Channel* head, Channel* x, Channel* y, Channel* z, std::int32_t vectorId,
                                std::int16_t name, std::int32_t* customId) {
  Channel* components[3] = {x, y, z};
  for (Channel* c : components)
    if (!Channel_ScalarPart(c)) return head;
  if (!head) return head;

  // Copies of the three components, made Bezier and keyed at every key time
  // any of them has, each at its own value there.
  ScalarValue work[3];
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    const ScalarValue* s = Channel_ScalarPart(components[i]);
    ScalarValue_Init(&work[i], s->currentValue, 0, CurveBezier, s->valueCurve.unit);
    ScalarValue_Copy(s, &work[i]);
    ScalarValue_SetType(&work[i], CurveBezier);
    const std::vector<double> own = KeyTimes(&work[i].valueCurve);
    times.insert(times.end(), own.begin(), own.end());
  }
  // std::unique drops adjacent equals, so the times are sorted first. With x keyed at 0 and 2, y
  // at 1 and z at 0, they become 0, 1, 2: x gains a key at 1, y at 0 and 2, z at 1 and 2.
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  for (ScalarValue& w : work) {
    // The missing values are evaluated before the first insertion, so they come from the curve as
    // it was, not from one a new key has reshaped.
    std::vector<std::pair<double, double>> missing;
    for (double t : times)
      if (!Curve_TimeTaken(&w.valueCurve, 0, t))
        missing.push_back({t, Curve_Evaluate(&w.valueCurve, t, 0)});
    for (const auto& [t, value] : missing)
      if (!ScalarValue_InsertKey(&w, t, value, true)) throw std::bad_alloc();
  }

  ChannelPtr made = NewChannel(ChannelThree, vectorId, x, name, CurveHermite);
  VectorValue* v = Channel_VectorPart(made.get());
  CurveBlock* target[3] = {&v->xCurve, &v->yCurve, &v->zCurve};
  for (int i = 0; i < 3; ++i) {
    target[i]->constant = work[i].valueCurve.constant;
    VectorAxis(v->currentValue, i) = VectorAxis(v->previousValue, i) = work[i].currentValue;
  }
  // Without keys on the first copy the vector stays constant at the values set above. Otherwise
  // that copy's times serve the three axes, which share them after the merge.
  if (work[0].valueCurve.firstKey) {
    for (const CurveKey* k = work[0].valueCurve.firstKey; k; k = NextKey(k)) Channel_AppendVectorKey(made.get(), k->time);
    for (int i = 0; i < 3; ++i) {
      CurveKey* to = target[i]->firstKey;
      // The lists are walked in step, the nth key of the copy filling the nth of the axis.
      // Tangents are asked for in Hermite form because the copies are Bezier.
      for (const CurveKey* k = work[i].valueCurve.firstKey; k && to; k = NextKey(k), to = NextKey(to)) {
        to->value = k->value;
        to->outTangent = Key_GetTangent(k, CurveHermite, TangentOut);
        to->inTangent = Key_GetTangent(k, CurveHermite, TangentIn);
      }
    }
  }
  for (int i = 0; i < 3; ++i) Curve_CopyFrameTable(&work[i].valueCurve, target[i]);
  Channel_RebuildCurve(made.get());

  Element* element = x->element;
  Channel* parent = x->parent;
  Channel* vector = made.release();
  if (vectorId == 0) {
    // A custom coordinates channel of the caller's open block takes the
    // prepared value in place of the one it was made with.
    FWStr<255> text;
    ChannelNameTable().Get(name, text);
    Channel* predecessor = Channel_Previous(x);
    // Owns the prepared channel again, since just its value is moved out below and the emptied
    // channel must still be deleted.
    std::unique_ptr<Channel, OwnedChannel> prepared(vector);
    const std::int32_t id = Channel_AddCustom(CustomCoordinates, x->source, text.CString(), CurveHermite, false,
                                              false, nullptr, predecessor ? predecessor->id : 0,
                                              parent ? parent->id : 0);
    // Adding the custom channel changes the element's list, so the head is fetched again. If the
    // id is not found there, the components stay and customId is not written.
    head = Channel_Scene().ChannelList(element);
    vector = Channel_FindById(head, id);
    if (!vector) return head;
    *Channel_VectorPart(vector) = std::move(*Channel_VectorPart(prepared.get()));
    // The custom channel already has a place in the list and must leave it before Replace inserts
    // it after x.
    head = static_cast<Channel*>(Atlas::ObjectNodeUnlink(head, vector));
    if (customId) *customId = id;
  }
  Channel_Scene().ChannelPending(vector);
  head = Replace(head, {x, y, z}, vector);
  TellLayout(element, parent);
  Channel_ReevaluateForTimeMode(vector);
  return head;
}

// Keys go on the end, so callers pass rising times. A throw part way can leave x with one key more
// than z; the join fills a channel it still owns, which is then deleted.
void Channel_AppendVectorKey(Channel* channel, double time) {
  VectorValue* v = Channel_VectorPart(channel);
  if (!v) return;
  for (CurveBlock* c : {&v->xCurve, &v->yCurve, &v->zCurve}) {
    CurveKey* key = Key_Create(0, time, c->type);
    if (!key) throw std::bad_alloc();
    Curve_AppendKey(c, key);
    Curve_UpdateTimeRange(c);
  }
}

// Without a source table the target keeps what it has.
void Curve_CopyFrameTable(const CurveBlock* source, CurveBlock* target) {
  if (!source || !target || !source->frameTable) return;
  FrameTable* table = Curve_FrameTableAlloc(target, int(source->frameTable->size()));
  std::copy(source->frameTable->begin(), source->frameTable->end(), table->begin());
}

// Converts position, rotation or second point between modes 1 and 2. For position, 1 to 2 turns
// channel 1010 into 1030, 1040 and 1050, and 2 to 1 joins them again.
bool Element_SetTransformMode(Element* element, int part, std::uint32_t newMode) {
  if (!Channel_Scene().IsFull(element)) return false;
  std::uint32_t word = Channel_Scene().TransformModes(element);
  const std::uint32_t current = TransformPart_Mode(word, part);
  if (current == newMode) return false;
  if (part != TransformPosition && part != TransformRotation && part != TransformSecondPoint) {
    Channel_Scene().SetTransformModes(element, word);
    return false;
  }
  // Only a conversion keeps the part's values; another switch would have the
  // element read channels it does not have.
  if (!((current == 1 && newMode == 2) || (current == 2 && newMode == 1))) return false;
  const TransformPartChannels ids = TransformPart_Channels(part);
  Channel* head = Channel_Scene().ChannelList(element);
  // Tells whether channels were converted, not whether the mode changed: if the vector or a
  // component is absent, the mode is still stored and the answer is false.
  bool converted = false;
  try {
    if (current == 1) {
      if (Channel* vector = Channel_FindById(head, ids.vector)) {
        std::int16_t names[3];
        for (int i = 0; i < 3; ++i) names[i] = std::int16_t(Channel_Scene().ChannelCreationName(element, ids.components[i]));
        head = Channel_SplitVector(head, vector, ids.components, names);
        converted = true;
      }
    } else {
      Channel* x = Channel_FindById(head, ids.components[0]);
      Channel* y = Channel_FindById(head, ids.components[1]);
      Channel* z = Channel_FindById(head, ids.components[2]);
      if (x && y && z) {
        head = Channel_JoinComponents(head, x, y, z, ids.vector,
                                      std::int16_t(Channel_Scene().ChannelCreationName(element, ids.vector)));
        converted = true;
      }
    }
  } catch (...) {
    return false;
  }
  // Mode word and list head are stored last, so an exception above leaves both as they were.
  Atlas::SetBitField32(&word, part, newMode, 4);
  Channel_Scene().SetTransformModes(element, word);
  Channel_Scene().SetChannelList(element, head);
  return converted;
}
