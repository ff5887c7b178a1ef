/*
 * Codes a motion's keys into one block as differences from the previous key as a reader will
 * decode it, so rounding errors do not add up from key to key. WriteMotion derives starting
 * factors from the quality and runs EncodeTracks without a block until nothing overflows,
 * coarsening the factor that did. Only then does it write the header and run EncodeTracks again
 * with the block and the same factors. The dry runs do the refusing, so a refused motion leaves
 * the block untouched.
 */
#include "animator/interchange/u3d/u3d_motion_encoding.h"

#include <cmath>

namespace U3D {

namespace {

// The largest 31-bit magnitude, which also keeps the casts to uint32 in range.
constexpr double kLargest = 2147483647.0;

struct Quat {
  double w, x, y, z;
};
// The product is not commutative: Multiply(before, delta) undoes Multiply(Conjugate(before), key),
// and swapping the operands would break that pairing.
Quat Multiply(Quat a, Quat b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
// The inverse of q when q has unit length.
Quat Conjugate(Quat q) { return {q.w, -q.x, -q.y, -q.z}; }

// A float difference whose sum with the previous value gives the value
// exactly where a float can.
float ExactDifference(float previous, float value) {
  // The subtraction rounds, so previous + d may miss value by a little. Up to four rounds try the
  // neighbouring floats of d and then step towards value; if none hits, the nearest d reached is
  // returned.
  float d = value - previous;
  for (int step = 0; step < 4 && previous + d != value; ++step) {
    const float up = std::nextafter(d, INFINITY), down = std::nextafter(d, -INFINITY);
    if (previous + up == value) return up;
    if (previous + down == value) return down;
    d = (previous + d < value) ? up : down;
  }
  return d;
}

struct Quantised {
  std::uint8_t negative;
  std::uint32_t magnitude;
  float decoded;  // the previous value plus the decoded difference
};

// False when the difference needs more than 31 bits at this factor.
bool Quantise(float previous, float value, double factor, Quantised* q) {
  // Taken in double, where the difference of two finite floats cannot overflow. With previous 1,
  // value 1.3 and factor 0.25 the 1.2 steps round to magnitude 1 and decoded is 1.25; the next key
  // is then measured from 1.25, not from 1.3.
  const double difference = double(value) - double(previous);
  const double steps = std::nearbyint(std::fabs(difference) / factor);
  if (steps > kLargest) return false;
  q->negative = difference < 0 ? 1 : 0;
  q->magnitude = std::uint32_t(steps);
  q->decoded = float(double(previous) + (q->negative ? -1 : 1) * double(q->magnitude) * factor);
  return true;
}

// A float difference of two keys near the float range's ends may itself lie
// outside it: such a track cannot be written.
bool Representable(float difference, float decoded) { return std::isfinite(difference) && std::isfinite(decoded); }

// Time and rotation have one factor for the whole motion; displacement and scale are indexed by
// track.
struct Factors {
  double time, rotation;
  std::vector<double> displacement, scale;
};

// kRange: a value no factor can encode (its float difference is not finite).
enum class Overflow { kNone, kTime, kRotation, kDisplacement, kScale, kRange };

// The first overflow met, and the track it was met in, which tells WriteMotion whose displacement
// or scale factor to coarsen.
struct Encoded {
  Overflow overflow = Overflow::kNone;
  std::size_t track = 0;
};

// With a null block this is a dry run: it makes the same decisions and keeps the same decoded
// state but writes nothing. It stops at the first overflow.
Encoded EncodeTracks(Block* block, const Motion& motion, const Factors& f) {
  Encoded result;
  for (std::size_t t = 0; t < motion.Tracks().size(); ++t) {
    const Track& track = motion.Tracks()[t];
    if (block) {
      block->String(track.name);
      block->U32(std::uint32_t(track.keys.size()));
      block->F32(float(f.displacement[t]));
      block->F32(float(f.scale[t]));
    }
    Key previous;  // time 0, no displacement, no rotation, unit scale
    for (std::size_t k = 0; k < track.keys.size(); ++k) {
      const Key& key = track.keys[k];
      Key decoded;
      // The end keys do not depend on the factors; a track of one key takes this branch once.
      // Their rotation is stored whole, not as a difference.
      if (k == 0 || k + 1 == track.keys.size()) {
        const float dt = ExactDifference(previous.time, key.time);
        decoded.time = previous.time + dt;
        if (!Representable(dt, decoded.time)) return {Overflow::kRange, t};
        if (block) block->F32(dt);
        for (int i = 0; i < 3; ++i) {
          const float d = ExactDifference(previous.displacement[i], key.displacement[i]);
          decoded.displacement[i] = previous.displacement[i] + d;
          if (!Representable(d, decoded.displacement[i])) return {Overflow::kRange, t};
          if (block) block->F32(d);
        }
        for (int i = 0; i < 4; ++i) decoded.rotation[i] = key.rotation[i];
        if (block) block->F32s(key.rotation, 4);
        for (int i = 0; i < 3; ++i) {
          const float d = ExactDifference(previous.scale[i], key.scale[i]);
          decoded.scale[i] = previous.scale[i] + d;
          if (!Representable(d, decoded.scale[i])) return {Overflow::kRange, t};
          if (block) block->F32(d);
        }
        previous = decoded;
        continue;
      }
      Quantised q;
      // Too many steps is reported before a decoded value that is not finite, because a coarser
      // factor can cure the first but not the second.
      if (!Quantise(previous.time, key.time, f.time, &q)) return {Overflow::kTime, t};
      if (!std::isfinite(q.decoded)) return {Overflow::kRange, t};
      decoded.time = q.decoded;
      if (block) block->U8(q.negative), block->U32(q.magnitude);
      std::uint8_t signs = 0;
      std::uint32_t magnitudes[3];
      for (int i = 0; i < 3; ++i) {
        if (!Quantise(previous.displacement[i], key.displacement[i], f.displacement[t], &q))
          return {Overflow::kDisplacement, t};
        if (!std::isfinite(q.decoded)) return {Overflow::kRange, t};
        // Bit i is the sign of component i, so negative x and z give 1 + 4 = 5.
        signs |= std::uint8_t(q.negative << i);
        magnitudes[i] = q.magnitude;
        decoded.displacement[i] = q.decoded;
      }
      if (block) {
        block->U8(signs);
        for (std::uint32_t m : magnitudes) block->U32(m);
      }
      // The rotation from the previous decoded one, with w not negative (the
      // same rotation).
      const Quat before{previous.rotation[0], previous.rotation[1], previous.rotation[2], previous.rotation[3]};
      Quat delta = Multiply(Conjugate(before), Quat{key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]});
      // A quaternion and its negation are the same rotation. Forcing w to be non-negative lets it
      // be left out of the block and recomputed from x, y and z.
      if (delta.w < 0) delta = {-delta.w, -delta.x, -delta.y, -delta.z};
      const double parts[3] = {delta.x, delta.y, delta.z};
      double rebuilt[3];
      signs = 0;
      for (int i = 0; i < 3; ++i) {
        const double steps = std::nearbyint(std::fabs(parts[i]) / f.rotation);
        if (steps > kLargest) return {Overflow::kRotation, t};
        magnitudes[i] = std::uint32_t(steps);
        // The signs start at bit 1 here, unlike displacement and scale: a negative y sets 2 << 1 =
        // 4. Bit 0 stays clear.
        if (parts[i] < 0) signs |= std::uint8_t(2 << i);
        rebuilt[i] = (parts[i] < 0 ? -1 : 1) * double(magnitudes[i]) * f.rotation;
      }
      // Rounding can push the sum of squares just above 1; the clamp keeps the square root from
      // giving NaN, which would spread to the later keys through previous.
      const double w = std::sqrt(std::max(0.0, 1 - rebuilt[0] * rebuilt[0] - rebuilt[1] * rebuilt[1] - rebuilt[2] * rebuilt[2]));
      const Quat after = Multiply(before, Quat{w, rebuilt[0], rebuilt[1], rebuilt[2]});
      decoded.rotation[0] = float(after.w), decoded.rotation[1] = float(after.x);
      decoded.rotation[2] = float(after.y), decoded.rotation[3] = float(after.z);
      if (block) {
        block->U8(signs);
        for (std::uint32_t m : magnitudes) block->U32(m);
      }
      signs = 0;
      for (int i = 0; i < 3; ++i) {
        if (!Quantise(previous.scale[i], key.scale[i], f.scale[t], &q)) return {Overflow::kScale, t};
        if (!std::isfinite(q.decoded)) return {Overflow::kRange, t};
        signs |= std::uint8_t(q.negative << i);
        magnitudes[i] = q.magnitude;
        decoded.scale[i] = q.decoded;
      }
      if (block) {
        block->U8(signs);
        for (std::uint32_t m : magnitudes) block->U32(m);
      }
      // Carries the decoded key forward, not the source key, to match what a reader has at this
      // point.
      previous = decoded;
    }
  }
  return result;
}

}  // namespace

// A quality of 1000 gives level 10, hence starting factors of 2^-18 for time and rotation and
// 2^-12 for displacement and scale. A negative quality counts as 0 here, while the metadata keeps
// the number as passed.
Result WriteMotion(Block& block, const std::string& name, const Motion& motion, std::int32_t quality1) {
  const double level = double(std::max(0, quality1)) / 100.0;
  Factors f;
  f.time = f.rotation = std::exp2(-(8 + level));
  f.displacement.assign(motion.Tracks().size(), std::exp2(-(2 + level)));
  f.scale = f.displacement;
  // Coarser factors until every difference fits; each doubling halves the
  // magnitudes, so this ends.
  for (;;) {
    const Encoded e = EncodeTracks(nullptr, motion, f);
    if (e.overflow == Overflow::kNone) break;
    if (e.overflow == Overflow::kRange) return Failure(kCodeInvalidRange);
    // A time or rotation overflow in one track coarsens that factor for the whole motion;
    // displacement and scale lose precision in their own track only.
    switch (e.overflow) {
      case Overflow::kTime: f.time *= 2; break;
      case Overflow::kRotation: f.rotation *= 2; break;
      case Overflow::kDisplacement: f.displacement[e.track] *= 2; break;
      case Overflow::kScale: f.scale[e.track] *= 2; break;
      case Overflow::kNone: case Overflow::kRange: break;
    }
  }
  block.String(name);
  block.U32(std::uint32_t(motion.Tracks().size()));
  block.F32(float(f.time));
  block.F32(float(f.rotation));
  // The result can be ignored: the last dry run passed with these same factors.
  EncodeTracks(&block, motion, f);
  block.Meta("sw3d_quality1", std::to_string(quality1));
  return kOk;
}

}  // namespace U3D
