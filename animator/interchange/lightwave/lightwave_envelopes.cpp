/*
 * Reads motions, single values and colours from a scene's text, and envelopes from files of their
 * own, and turns them into keyed channels or a curve. Keys are first gathered in lists and only
 * then sorted by time and stored as TCB keys; behaviours and frame offsets follow, and the curve
 * is rebuilt last. The reader's version (1, 2, or 3 and above) chooses the layout at each step.
 * The text is one forward stream, so a block is read to its end even when its channel is null and
 * the values are dropped. Read failures become import exceptions with a code and a line, while a
 * user's cancel passes through unchanged.
 */
#include "animator/interchange/lightwave/lightwave_envelopes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/element_channels.h"
#include "animator/channels/transform_channels.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/translators/translator_status.h"
#include "base/counted_alloc.h"
#include "base/env_exception.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"

namespace {

// Version 3 and above write angles in radians and the rotation channels take degrees. The other
// constant turns degrees back for the matrix functions.
constexpr double kDegreesPerRadian = 57.29578;
constexpr double kRadiansPerDegree = 0.017453292;
// The shortest keys: six numbers of a digit and a blank each; the keyword
// form adds "Key ".
constexpr std::uint32_t kOldKeyBytes = 12;
constexpr std::uint32_t kNewKeyBytes = 16;
// Nine channel values, then frame, span, tension, continuity and bias, at two bytes each.
constexpr std::uint32_t kMotionKeyBytes = 28;  // version 1: fourteen numbers

// Curve behaviours: 0 repeat, 1 oscillate, 2 constant.
int OldBehavior(std::int32_t n) { return n == 2 ? 0 : 2; }
// The keyword form numbers them as 0 reset, 1 constant, 2 repeat, 3
// oscillate, 4 offset repeat, 5 linear; the curves know no reset or linear
// ends, which hold the end value.
int NewBehavior(std::int32_t n) { return n == 2 || n == 4 ? 0 : n == 3 ? 1 : 2; }

// Side 1 lies before the first key and side 2 after the last. Numbers 2 and 4 both become repeat,
// and only the cycle offset tells them apart: 4 gives behaviour 0 with the offset on, 2 gives 0
// with it off. The old form has no such number and leaves the offset flags alone.
void SetBehaviors(Channel* channel, std::int32_t pre, std::int32_t post, bool newForm) {
  if (!channel) return;
  Channel_SetExtrapolation(channel, 1, newForm ? NewBehavior(pre) : OldBehavior(pre));
  Channel_SetExtrapolation(channel, 2, newForm ? NewBehavior(post) : OldBehavior(post));
  if (newForm) {
    Channel_SetCycleOffset(channel, 1, pre == 4);
    Channel_SetCycleOffset(channel, 2, post == 4);
  }
}

// Called once for each key or word, so that a long read can be stopped. The cursor service may be
// absent; the cancel is polled either way.
void Poll() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  PollUserCancel();
}

// Runs a read whose failures, other than a cancel or a message already
// made, become the message of its part of the file.
template <typename Read>
void Guarded(LightWaveSceneReader& r, std::int32_t code, Read&& read) {
  try {
    read();
  } catch (const User_KeyCancelX&) {
    // The two special cases must stand before the catch-all, which would otherwise turn a cancel
    // into a damaged-file message or replace a more exact code.
    throw;
  } catch (const LightWaveImportException&) {
    throw;
  } catch (...) {
    // The line is asked for when the failure is caught, so it tells where reading stopped.
    throw LightWaveImportException(code, r.ErrorLine());
  }
}

// Files count frames from 0; the largest frame number stays the largest.
double FileFrameTime(std::int32_t frame) {
  // Frame 0 in the file is frame 1 here. The sum is made in 64 bits and then limited, since adding
  // 1 to the largest 32-bit number would overflow.
  return Time_FrameToTime(std::int32_t(std::min<std::int64_t>(std::int64_t(frame) + 1, INT32_MAX)));
}

// A frame count is read as an integer and converted; otherwise the number in the file is the time
// itself.
double KeyTime(LightWaveSceneReader& r, bool frames) {
  if (!frames) return r.Number();
  return FileFrameTime(r.Integer());
}

// One key: keyword form "Key value time span tension continuity bias" and
// the rest of the line; bare form the six numbers.
LightWaveKey ReadKey(LightWaveSceneReader& r, double scale, double (*convert)(double)) {
  // The fields are read in file order, so no line here can change places with another. The scale
  // is applied before the conversion, which therefore sees the scaled value.
  LightWaveKey key;
  const bool newForm = r.Version() >= 3;
  if (newForm) r.Tokens().ExpectToken("Key");
  key.value = r.Number() * scale;
  if (convert) key.value = convert(key.value);
  // Only version 1 gives the time of a key as a frame.
  key.time = KeyTime(r, r.Version() == 1);
  key.span = r.Integer();
  key.tension = r.Number();
  key.continuity = r.Number();
  key.bias = r.Number();
  if (newForm) LightWaveSkipRestOfLine(r.Tokens(), r.Filter());
  return key;
}

// A count below one answers an empty list without reading further; callers take that as nothing to
// store.
std::vector<LightWaveKey> ReadKeys(LightWaveSceneReader& r, double scale, double (*convert)(double)) {
  const std::int32_t n = r.Integer();
  std::vector<LightWaveKey> keys;
  if (n < 1) return keys;
  // Checked before the memory is reserved: the count comes from the file, and a damaged one could
  // ask for billions of keys.
  LightWaveCheckCount(n, r.Version() >= 3 ? kNewKeyBytes : kOldKeyBytes, r.BytesLeft(), kLWEnvelope,
                      r.ErrorLine());
  keys.reserve(std::size_t(n));
  for (std::int32_t i = 0; i < n; ++i) {
    Poll();
    keys.push_back(ReadKey(r, scale, convert));
  }
  return keys;
}

// Parameters 1, 2 and 3 are tension, continuity and bias, kept in single precision.
void SetTCB(Channel* channel, std::int32_t n, const LightWaveKey& key) {
  Channel_SetKeyTCB(channel, n, 1, float(key.tension));
  Channel_SetKeyTCB(channel, n, 2, float(key.continuity));
  Channel_SetKeyTCB(channel, n, 3, float(key.bias));
}

// Makes the channel hold one value: all keys go, then slot 0 takes the time and the value. The
// value is passed untyped, so the kind must match what the pointer leads to.
void SetConstant(Channel* channel, double time, std::int16_t kind, const void* value) {
  if (!channel) return;
  if (Channel_GetInterpolation(channel) != CurveTCB) Channel_SetInterpolation(channel, CurveTCB);
  Channel_DeleteKeys(channel, KeyAll, 0);
  Channel_SetKeyTime(channel, 0, time);
  Channel_StoreValue(channel, 0, kind, value);
}

// A null element gives a null channel, which the readers below accept: they read the text and
// store nothing.
Channel* ChannelOf(Element* element, std::int32_t id) {
  return element ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
}

// True for the three rotation channels only. The aim channels 1240 to 1260 do not count, so their
// angles stay in radians until AnglesToAim scales them; converting in both places would scale
// twice.
bool IsAngle(const Channel* channel) {
  return channel && (channel->id == 1120 || channel->id == 1130 || channel->id == 1140);
}

// One channel of a motion block of version 2 and above: its keys, stored by
// the caller; its behaviours go to the channel.
std::vector<LightWaveKey> ReadMotionChannel(LightWaveSceneReader& r, Channel* channel) {
  const bool newForm = r.Version() >= 3;
  if (newForm) {
    r.Tokens().ExpectToken("Channel");
    // The channel's number is dropped: the order of the blocks in the file decides which channel
    // is meant.
    r.Integer();
    r.Tokens().ExpectToken("{");
    r.Tokens().ExpectToken("Envelope");
  }
  std::vector<LightWaveKey> keys = ReadKeys(r, newForm && IsAngle(channel) ? kDegreesPerRadian : 1.0, nullptr);
  if (newForm) {
    r.Tokens().ExpectToken("Behaviors");
    const std::int32_t pre = r.Integer(), post = r.Integer();
    SetBehaviors(channel, pre, post, true);
    r.Tokens().ExpectToken("}");
  }
  return keys;
}

// The lines after an old-form envelope: "FrameOffset", "EndBehavior" and
// "Pre/PostBehavior".  Answers the frame offset.
std::int32_t ReadOldBehaviors(LightWaveSceneReader& r, std::int32_t count, std::vector<std::int32_t>& pre,
                              std::vector<std::int32_t>& post) {
  std::int32_t offset = 0;
  // The count comes from the file: only the nine channels of a motion keep
  // their entries, the others are read and dropped.
  constexpr std::int32_t kKept = 9;
  // Entries start at 1, which OldBehavior turns into 2, constant, so a file without behaviour
  // lines holds its end value. Version 1 has one entry whatever the count, and a negative count
  // gives none.
  post.assign(r.Version() == 1 ? 1 : std::size_t(std::clamp(count, 0, kKept)), 1);
  while (!r.Tokens().AtEnd()) {
    Poll();
    const std::string word = r.Word();
    if (word.empty()) break;
    if (word == "FrameOffset") {
      offset = r.Integer();
      // The offset does not end the block, as a behaviour line may still follow; the two behaviour
      // words do end it.
      continue;
    }
    if (word == "EndBehavior") {
      if (r.Filter().AtLineEnd()) break;
      // Version 1 writes one end behaviour for all channels, later versions one for each channel.
      const std::int32_t n = r.Version() == 1 ? 1 : count;
      for (std::int32_t i = 0; i < n; ++i) {
        // Read even when it is not kept, so that the stream stays in step.
        const std::int32_t p = r.Integer();
        if (std::size_t(i) < post.size()) post[std::size_t(i)] = p;
      }
      break;
    }
    if (word == "Pre/PostBehavior") {
      if (r.Filter().AtLineEnd()) break;
      for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t before = r.Integer();
        // Front and end behaviours come in pairs. The front list grows only here, so it stays
        // empty when the file has only "EndBehavior", and callers must check its size.
        if (i < kKept) pre.push_back(before);
        const std::int32_t p = r.Integer();
        if (std::size_t(i) < post.size()) post[std::size_t(i)] = p;
      }
      break;
    }
  }
  return offset;
}

// Turns frames into time by the project's rate and moves all keys later. Zero and negative offsets
// change nothing.
void ShiftKeys(Channel* channel, std::int32_t frameOffset) {
  if (channel && frameOffset > 0) Channel_OffsetKeyTimes(channel, KeyAll, frameOffset / gProjectTime.framesPerSecond);
}

// Reads either a plain number or, after the word "(envelope)", a list of keys. With a null channel
// the text is consumed just the same, which is how values are skipped.
void ReadValue(LightWaveSceneReader& r, Channel* channel, double (*convert)(double)) {
  Guarded(r, kLWEnvelope, [&] {
    const std::string word = r.Word();
    if (word.empty()) return;
    if (word != "(envelope)") {
      // The word already taken from the stream is the number itself, so it is converted and not
      // read again.
      double v = r.Number(word);
      if (convert) v = convert(v);
      SetConstant(channel, 0, ValueTypeDouble, &v);
      return;
    }
    const bool newForm = r.Version() >= 3;
    if (newForm) {
      r.Tokens().ExpectToken("{");
      r.Tokens().ExpectToken("Envelope");
    } else {
      // The bare form has one more number before the key count; it is read only to get past it.
      r.Integer();
    }
    LightWaveStoreKeys(channel, ReadKeys(r, 1.0, convert));
    if (newForm) {
      r.Tokens().ExpectToken("Behaviors");
      const std::int32_t pre = r.Integer(), post = r.Integer();
      SetBehaviors(channel, pre, post, true);
      r.Tokens().ExpectToken("}");
    } else {
      std::vector<std::int32_t> pre, post;
      const std::int32_t offset = ReadOldBehaviors(r, 1, pre, post);
      if (channel) {
        if (!pre.empty()) Channel_SetExtrapolation(channel, 1, OldBehavior(pre[0]));
        // The first entry is always there: version 1 makes one, and the count passed above is 1.
        Channel_SetExtrapolation(channel, 2, OldBehavior(post[0]));
      }
      // The shift works on keys in the channel, so it has to come after they are stored.
      ShiftKeys(channel, offset);
    }
    // Last, when keys, behaviours and offset are all in place.
    if (channel) Channel_RebuildCurve(channel);
  });
}

// The program channels of the nine motion channels by the element's
// modes: null where the mode keeps the axis elsewhere or not at all.
struct MotionTargets {
  Channel* position[3] = {};
  Channel* rotation[3] = {};  // H, P, B
  Channel* scale[3] = {};
  bool aim = false;  // the rotation channels hold an aim point
};

// Answers a channel only where the element's present mode keeps it, so callers set the transform
// modes first.
MotionTargets TargetsOf(Element* element) {
  MotionTargets t;
  if (!element) return t;
  const std::uint32_t modes = Element_GetOptionBits(element);
  if (TransformPart_Mode(modes, TransformPosition) == 2)
    for (int a = 0; a < 3; ++a) t.position[a] = ChannelOf(element, 1030 + 10 * a);
  if (TransformPart_Mode(modes, TransformRotation) == 3) {
    // The file's order is heading, pitch, bank, but heading belongs to channel 1130 and pitch to
    // 1120: the first two are crossed.
    t.rotation[0] = ChannelOf(element, 1130);
    t.rotation[1] = ChannelOf(element, 1120);
    t.rotation[2] = ChannelOf(element, 1140);
  } else if (TransformPart_Mode(modes, TransformRotation) == 2) {
    // Heading, pitch and bank arrive here and become the aim point's keys.
    for (int a = 0; a < 3; ++a) t.rotation[a] = ChannelOf(element, 1240 + 10 * a);
    t.aim = true;
  }
  // Scale channels are looked up for groups and effectors only; for other kinds the scale keys are
  // read and dropped.
  const std::int32_t kind = Atlas::ObjectNodeKind(element);
  if (kind == kKindGroup || kind == kKindEffector)
    for (int a = 0; a < 3; ++a) t.scale[a] = ChannelOf(element, 1200 + 10 * a);
  return t;
}

// The value of keys read at a time, straight between neighbours; the end
// values outside them.
double ValueAt(const std::vector<LightWaveKey>& keys, double t) {
  // No keys count as zero, so a missing channel adds no movement or turn.
  if (keys.empty()) return 0;
  std::size_t q = 0;
  while (q < keys.size() && keys[q].time < t) ++q;
  if (q == keys.size()) return keys.back().value;
  if (q == 0) return keys[0].value;
  const LightWaveKey& a = keys[q - 1];
  const LightWaveKey& b = keys[q];
  // Keys this close would mean dividing by almost nothing, so their mean is taken.
  if (b.time - a.time < 1e-6) return (a.value + b.value) / 2;
  // Each value is weighted by the distance to the other key. With 10 at time 0 and 20 at time 2,
  // time 0.5 gives (20 * 0.5 + 10 * 1.5) / 2 = 12.5.
  return (b.value * (t - a.time) + a.value * (b.time - t)) / (b.time - a.time);
}

// Heading, pitch and bank keys (keys[3..5], in `scale` units of degrees)
// become aim-point keys 10 units ahead along the rotated Z axis from the
// position; the bank becomes the roll.  The aim is keyed at the position's
// key times too, or a moving item would keep looking where it started.
void AnglesToAim(std::vector<LightWaveKey> keys[9], double scale, Channel* roll) {
  // Collects the key times of position and rotation, six lists in all, and drops exact duplicates,
  // so each time gives one aim key.
  std::vector<double> times;
  for (int c = 0; c < 6; ++c)
    for (const LightWaveKey& k : keys[c]) times.push_back(k.time);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  std::vector<LightWaveKey> aim[3], rolls;
  for (double t : times) {
    const double heading = ValueAt(keys[3], t) * scale, pitch = ValueAt(keys[4], t) * scale,
                 bank = ValueAt(keys[5], t) * scale;
    Atlas::Matrix4 m;
    // The bank is left out, as a turn about the item's own Z axis does not move a point on that
    // axis. The translation follows the rotation; the other way round the position would be turned
    // too.
    Atlas::MatrixRotateEuler(m, 1, pitch * kRadiansPerDegree, heading * kRadiansPerDegree, 0);
    Atlas::MatrixTranslate(m, ValueAt(keys[0], t), ValueAt(keys[1], t), ValueAt(keys[2], t));
    // With all angles zero and the item at (1, 2, 3), this point ends at (1, 2, 13).
    double p[3] = {0, 0, 10};
    Atlas::TransformPointInPlace(p[0], p[1], p[2], m);
    // The tension, continuity, bias and span of the bank's key, or the first key's.
    LightWaveKey shape = keys[5].empty() ? LightWaveKey{} : keys[5][0];
    for (const LightWaveKey& k : keys[5])
      if (k.time == t) shape = k;
    shape.time = t;
    for (int a = 0; a < 3; ++a) {
      shape.value = p[a];
      aim[a].push_back(shape);
    }
    shape.value = bank;
    rolls.push_back(shape);
  }
  // The lists are replaced only after the loop, which reads the angles from them at every time.
  // The roll is stored here; the aim lists go back to the caller to store.
  for (int a = 0; a < 3; ++a) keys[3 + a] = std::move(aim[a]);
  LightWaveStoreKeys(roll, rolls);
}

void ReadMotionV1(LightWaveSceneReader& r, Element* element, std::int32_t channelCount) {
  // Comes before TargetsOf, which answers position channels only in mode 2.
  if (element) Element_SetTransformMode(element, TransformPosition, 2);
  MotionTargets t = TargetsOf(element);
  Channel* channels[9] = {t.position[0], t.position[1], t.position[2], t.rotation[0], t.rotation[1],
                          t.rotation[2], t.scale[0],    t.scale[1],    t.scale[2]};
  std::vector<LightWaveKey> keys[9];
  try {
    const std::int32_t n = r.Integer();
    // The size check runs only for a positive count; zero or less reads no keys.
    if (n > 0) LightWaveCheckCount(n, kMotionKeyBytes, r.BytesLeft(), kLWMotionKeys, r.ErrorLine());
    for (std::int32_t i = 0; i < n; ++i) {
      Poll();
      BabelLib::StatusSetProgress(std::int32_t(r.Tokens().Position()));
      double v[9];
      // The order in the file is position, then heading, pitch and bank, then scale, matching the
      // channel array above.
      for (double& x : v) x = r.Number();
      LightWaveKey key;
      key.time = KeyTime(r, true);
      key.span = r.Integer();
      key.tension = r.Number();
      key.continuity = r.Number();
      key.bias = r.Number();
      for (int c = 0; c < 9; ++c) {
        key.value = v[c];
        // One line keys all nine channels: each list gets its own value with the same time, span
        // and shape.
        keys[c].push_back(key);
      }
    }
  } catch (const User_KeyCancelX&) {
    throw;
  } catch (...) {
    throw LightWaveImportException(kLWMotionKeys, r.ErrorLine());
  }
  for (int c = 0; c < 9; ++c) LightWaveStoreKeys(channels[c], keys[c]);
  std::vector<std::int32_t> pre, post;
  try {
    ReadOldBehaviors(r, channelCount, pre, post);
  } catch (const User_KeyCancelX&) {
    throw;
  } catch (...) {
    throw LightWaveImportException(kLWOldBehaviors, r.ErrorLine());
  }
  // Version 1 has a single end behaviour, which goes to each channel found. The front behaviour is
  // not set.
  for (Channel* c : channels)
    if (c) Channel_SetExtrapolation(c, 2, OldBehavior(post[0]));
}

void ReadMotion(LightWaveSceneReader& r, Element* element) {
  if (r.Version() >= 3) r.Tokens().ExpectToken("NumChannels");
  const std::int32_t c = r.Integer();
  if (r.Version() == 1) {
    ReadMotionV1(r, element, c);
  } else {
    if (element) {
      Element_SetTransformMode(element, TransformPosition, 2);
      // Rotation mode 1 is changed to the aim mode, so that the turns have channels to go to. Both
      // modes must be settled before the targets are looked up.
      if (TransformPart_Mode(Element_GetOptionBits(element), TransformRotation) == 1)
        Element_SetTransformMode(element, TransformRotation, 2);
    }
    MotionTargets t = TargetsOf(element);
    Channel* channels[9] = {t.position[0], t.position[1], t.position[2], t.rotation[0], t.rotation[1],
                            t.rotation[2], t.scale[0],    t.scale[1],    t.scale[2]};
    std::vector<LightWaveKey> keys[9];
    try {
      // Six blocks hold position and rotation; above six channels the three scale blocks are read
      // as well.
      const int count = c > 6 ? 9 : 6;
      for (int i = 0; i < count; ++i) keys[i] = ReadMotionChannel(r, channels[i]);
    } catch (const User_KeyCancelX&) {
      throw;
    } catch (...) {
      throw LightWaveImportException(kLWMotionChannels, r.ErrorLine());
    }
    // Must run before the lists are stored, since it puts aim points in place of the angles. In
    // version 3 and above those angles are still radians, because ReadMotionChannel converts only
    // for the rotation channels.
    if (t.aim) AnglesToAim(keys, r.Version() >= 3 ? kDegreesPerRadian : 1.0, ChannelOf(element, kRollChannel));
    for (int i = 0; i < 9; ++i) LightWaveStoreKeys(channels[i], keys[i]);
    if (r.Version() == 2) {
      std::vector<std::int32_t> pre, post;
      std::int32_t offset = 0;
      try {
        offset = ReadOldBehaviors(r, c, pre, post);
      } catch (const User_KeyCancelX&) {
        throw;
      } catch (...) {
        throw LightWaveImportException(kLWOldBehaviors, r.ErrorLine());
      }
      for (int i = 0; i < 9; ++i) {
        if (!channels[i]) continue;
        // Either list may be shorter than nine; a channel without an entry keeps the behaviour it
        // has.
        if (std::size_t(i) < pre.size()) Channel_SetExtrapolation(channels[i], 1, OldBehavior(pre[std::size_t(i)]));
        if (std::size_t(i) < post.size()) Channel_SetExtrapolation(channels[i], 2, OldBehavior(post[std::size_t(i)]));
        ShiftKeys(channels[i], offset);
      }
    }
  }
  // One pass at the end for all versions, after storing, behaviours and shifts. The id range takes
  // in position, rotation, scale and aim channels.
  if (element)
    for (Channel* ch = Element_GetChannels(element); ch; ch = Channel_Next(ch))
      if (ch->id >= 1010 && ch->id <= 1260) Channel_RebuildCurve(ch);
}

}  // namespace

// Rejects a count the rest of the file cannot hold, before memory is reserved for it. The one
// extra item allows for a last key without its closing blank: two keys of 12 bytes may fill only
// 23, and 23 / 12 is 1. The item size must not be zero.
void LightWaveCheckCount(std::int64_t count, std::uint32_t bytesPerItem, std::uint32_t bytesLeft, std::int32_t code,
                         std::int32_t line) {
  if (count < 0 || count > std::int64_t(bytesLeft / bytesPerItem) + 1) throw LightWaveImportException(code, line);
}

// An empty list leaves the channel as it was, and a single key becomes a constant. The caller's
// list is copied and not reordered. The curve is not rebuilt here; that is left to the caller.
void LightWaveStoreKeys(Channel* channel, const std::vector<LightWaveKey>& read) {
  if (!channel || read.empty()) return;
  if (read.size() == 1) {
    SetConstant(channel, read[0].time, ValueTypeDouble, &read[0].value);
    return;
  }
  std::vector<LightWaveKey> keys = read;
  // The sort is stable, so keys with equal times stay in file order.
  std::stable_sort(keys.begin(), keys.end(), [](const LightWaveKey& a, const LightWaveKey& b) { return a.time < b.time; });
  if (Channel_GetInterpolation(channel) != CurveTCB) Channel_SetInterpolation(channel, CurveTCB);
  Channel_DeleteKeys(channel, KeyAll, 0);
  for (const LightWaveKey& key : keys) Channel_InsertKey(channel, key.time, ValueTypeDouble, &key.value);
  // Numbered once all are in: the first key only becomes one when the second comes.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The key's number is looked up by its time, not taken from the loop, and only numbers above 0
    // are given a shape.
    const std::int32_t n = Channel_KeyIndexAtTime(channel, keys[i].time);
    if (n > 0) SetTCB(channel, n, keys[i]);
  }
}

// Before version 3 the motion begins with the word "(unnamed)", which has to be taken off first.
void LightWaveReadItemMotion(LightWaveSceneReader& r, Element* element) {
  if (r.Version() < 3) r.Tokens().ExpectToken("(unnamed)");
  ReadMotion(r, element);
}

void LightWaveReadChannelValue(LightWaveSceneReader& r, Channel* channel) { ReadValue(r, channel, nullptr); }

void LightWaveReadElementValue(LightWaveSceneReader& r, Element* element, std::int32_t id) {
  ReadValue(r, ChannelOf(element, id), nullptr);
}

// The conversion is applied to a plain value and to the value of each key alike, never to times or
// shapes.
void LightWaveReadElementValueConverted(LightWaveSceneReader& r, Element* element, std::int32_t id,
                                        double (*convert)(double)) {
  ReadValue(r, ChannelOf(element, id), convert);
}

void LightWaveSkipValue(LightWaveSceneReader& r) { ReadValue(r, nullptr, nullptr); }

// Answers false when the mark or the form number is not the expected one, and throws when the file
// is damaged after that. A count of zero answers true and leaves the curve untouched. Unit 1 means
// that key times are frames.
bool LightWaveEnvelopeImport(TokenFile& reader, std::uint32_t fileSize, int unit, CurveBlock* curve) {
  auto owned = std::make_unique<LightWaveFilter>();
  // Taken before the filter is moved into the reader, because the error line still needs it.
  const LightWaveFilter& filter = *owned;
  reader.SetInputFilter(std::move(owned));
  FWStr<255> word;
  if (!reader.ReadWord(word) || word != "LWEN") return false;
  std::vector<LightWaveKey> keys;
  const auto damaged = [&] { return LightWaveImportException(kLWEnvelope, LightWaveLineOf(reader, filter)); };
  try {
    // Cut after its mark, the file is a damaged envelope like one cut in its keys.
    if (!reader.ReadWord(word)) throw damaged();
    if (reader.ReadInteger() != 1) return false;
    const std::int32_t n = reader.ReadInteger();
    const std::uint32_t at = reader.Position();
    // The size is unsigned, so a position past the end counts as nothing left and does not wrap to
    // a huge number. The smallest size of a bare key is used, and a negative count throws.
    LightWaveCheckCount(n, kOldKeyBytes, at < fileSize ? fileSize - at : 0, kLWEnvelope, LightWaveLineOf(reader, filter));
    keys.reserve(std::size_t(n));
    for (std::int32_t i = 0; i < n; ++i) {
      LightWaveKey key;
      key.value = reader.ReadFloat();
      if (unit == 1) {
        // The reader holds frames beyond the 32-bit range at its ends.
        const std::int32_t frame = reader.ReadInteger();
        // Refusing the largest number also keeps the addition below from overflowing.
        if (frame == INT32_MAX || frame == INT32_MIN) throw damaged();
        key.time = Time_FrameToTime(frame + 1);
      } else {
        key.time = reader.ReadFloat();
      }
      key.span = reader.ReadInteger();
      key.tension = reader.ReadFloat();
      key.continuity = reader.ReadFloat();
      key.bias = reader.ReadFloat();
      // Numbers beyond single precision are read as infinite: such keys
      // could be neither ordered nor drawn.
      for (double x : {key.value, key.time, key.tension, key.continuity, key.bias})
        if (!std::isfinite(x)) throw damaged();
      keys.push_back(key);
    }
  } catch (const LightWaveImportException&) {
    throw;
  } catch (...) {
    throw damaged();
  }
  if (keys.empty()) return true;
  std::stable_sort(keys.begin(), keys.end(), [](const LightWaveKey& a, const LightWaveKey& b) { return a.time < b.time; });
  // Every key made before the curve gives up its own.
  std::vector<std::unique_ptr<CurveKey>> made;
  // Making the keys may throw. The curve still has its old ones then, and the keys made so far are
  // freed by their owners.
  if (keys.size() > 1) {
    made.reserve(keys.size());
    for (const LightWaveKey& k : keys) {
      CurveKey* key = Key_Create(k.value, k.time, CurveTCB);
      if (!key) throw Atlas::AllocException(sizeof(CurveKey));
      made.emplace_back(key);
      Key_SetTCB(key, 1, float(k.tension));
      Key_SetTCB(key, 2, float(k.continuity));
      Key_SetTCB(key, 3, float(k.bias));
    }
  }
  Curve_SetType(curve, CurveTCB);
  Curve_FreeKeys(curve);
  // A curve with one value has no keys: the value goes to the constant, and the start and end
  // times are the same.
  if (keys.size() == 1) {
    curve->constant = keys[0].value;
    curve->startTime = curve->endTime = keys[0].time;
    return true;
  }
  // Releasing hands each key over to the curve, which owns it from here on.
  for (std::unique_ptr<CurveKey>& key : made) Curve_AppendKey(curve, key.release());
  // Range and segments are worked out from the finished list, so they come after the last key is
  // added.
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
  return true;
}

namespace {

// A key that remembers its colour component, so that three lists can be sorted as one.
struct ColorKey {
  LightWaveKey key;
  int component = 0;  // 0 red, 1 green, 2 blue
};

// One envelope of a colour: the keyword form "{ Envelope", the count, the
// keys and "Behaviors"; the bare form the count and the keys.
std::vector<LightWaveKey> ReadEnvelopeKeys(LightWaveSceneReader& r) {
  const bool newForm = r.Version() >= 3;
  if (newForm) {
    r.Tokens().ExpectToken("{");
    r.Tokens().ExpectToken("Envelope");
  }
  const std::int32_t n = r.Integer();
  std::vector<LightWaveKey> keys;
  if (n > 0) {
    LightWaveCheckCount(n, newForm ? kNewKeyBytes : kOldKeyBytes, r.BytesLeft(), kLWEnvelope, r.ErrorLine());
    keys.reserve(std::size_t(n));
  }
  for (std::int32_t i = 0; i < n; ++i) {
    Poll();
    LightWaveKey key;
    if (newForm) r.Tokens().ExpectToken("Key");
    key.value = r.Number();
    key.time = r.Number();
    key.span = r.Integer();
    key.tension = r.Number();
    key.continuity = r.Number();
    key.bias = r.Number();
    if (newForm) LightWaveSkipRestOfLine(r.Tokens(), r.Filter());
    keys.push_back(key);
  }
  if (newForm) {
    r.Tokens().ExpectToken("Behaviors");
    // The two behaviours of a component are read and dropped.
    r.Integer();
    r.Integer();
    r.Tokens().ExpectToken("}");
  }
  return keys;
}

// Limits to 0 to 1, then rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 2.0 gives
// 255.
std::uint8_t ColorByte(double v) { return std::uint8_t(std::min(std::max(v, 0.0), 1.0) * 255 + 0.5); }

}  // namespace

// Merges separate red, green and blue envelopes into one channel of whole colours. All three are
// read before the null test, so the stream ends in the same place with or without a channel.
void LightWaveReadColorEnvelope(LightWaveSceneReader& r, Channel* colour) {
  std::vector<LightWaveKey> lists[3];
  Guarded(r, kLWEnvelope, [&] {
    for (auto& list : lists) list = ReadEnvelopeKeys(r);
  });
  std::vector<ColorKey> all;
  for (int c = 0; c < 3; ++c)
    for (const LightWaveKey& k : lists[c]) all.push_back({k, c});
  // Sorting by time and then by component puts keys of one time next to each other, which the
  // grouping below needs.
  std::stable_sort(all.begin(), all.end(), [](const ColorKey& a, const ColorKey& b) {
    return a.key.time < b.key.time || (a.key.time == b.key.time && a.component < b.component);
  });
  if (all.empty() || !colour) return;
  // One output key per time; a component without a key there takes its
  // envelope's value at that time.
  struct Out {
    LightWaveKey key;
    double rgb[3];
    bool has[3];
  };
  std::vector<Out> out;
  for (const ColorKey& k : all) {
    if (out.empty() || out.back().key.time != k.key.time) {
      // The first component with a key at this time, in the order red, green, blue, gives the
      // merged key its span, tension, continuity and bias.
      out.push_back(Out{k.key, {0, 0, 0}, {false, false, false}});
    }
    out.back().rgb[k.component] = k.key.value;
    out.back().has[k.component] = true;
  }
  for (Out& o : out)
    for (int c = 0; c < 3; ++c)
      if (!o.has[c]) o.rgb[c] = ValueAt(lists[c], o.key.time);
  if (Channel_GetInterpolation(colour) != CurveTCB) Channel_SetInterpolation(colour, CurveTCB);
  Channel_DeleteKeys(colour, KeyAll, 0);
  // One colour is a constant in slot 0 and not an inserted key, as in LightWaveStoreKeys.
  if (out.size() == 1) Channel_SetKeyTime(colour, 0, out[0].key.time);
  for (const Out& o : out) {
    // The opaque alpha comes first, then red, green and blue.
    const std::uint8_t argb[4] = {255, ColorByte(o.rgb[0]), ColorByte(o.rgb[1]), ColorByte(o.rgb[2])};
    if (out.size() == 1)
      Channel_StoreValue(colour, 0, ValueTypeColour, argb);
    else
      Channel_InsertKey(colour, o.key.time, ValueTypeColour, argb);
  }
  // Shapes are set in a second pass, when all keys are in and their numbers no longer change.
  if (out.size() > 1)
    for (const Out& o : out)
      if (const std::int32_t n = Channel_KeyIndexAtTime(colour, o.key.time); n > 0) SetTCB(colour, n, o.key);
  Channel_RebuildCurve(colour);
}
