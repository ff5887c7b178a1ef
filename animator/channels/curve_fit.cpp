#include "animator/channels/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animator/channels/curves/animation_prefs.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "base/counted_alloc.h"

namespace {

// How often the thinning looks at the cancel key.
constexpr std::int32_t kPollEvery = 64;

CurveKey* NewKey(double value, double time, int type) {
  CurveKey* key = Key_Create(value, time, type);
  if (!key) throw Atlas::AllocException(sizeof(CurveKey));
  return key;
}

void AppendCopy(CurveBlock* target, const CurveKey* from, int type) {
  CurveKey* copy = NewKey(0, 0, type);
  Key_CopyFields(from, copy, type);
  Curve_AppendKey(target, copy);
}

// What a scalar channel's rebuild does to its value curve.
void Rebuild(CurveBlock* curve) {
  Curve_MarkFlatKeys(curve, AnimationPrefs_ValueTolerance());
  Curve_RebuildSegments(curve);
}

class Fit {
 public:
  Fit(CurveBlock* curve, std::int32_t first, double tolerance, std::vector<double> values)
      : curve_(curve), first_(first), tolerance_(tolerance), values_(std::move(values)) {
    times_.resize(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) times_[i] = Time_FrameToTime(first_ + std::int32_t(i));
  }

  void Build(const CurveBlock* source) {
    const double firstTime = times_.front(), lastTime = times_.back();
    const int type = curve_->type;
    keys_.assign(values_.size(), nullptr);
    const CurveKey* k = source->count > 1 ? source->firstKey : nullptr;
    for (; k && k->time < firstTime; k = NextKey(k)) AppendCopy(curve_, k, type);
    for (std::size_t i = 0; i < values_.size(); ++i) {
      keys_[i] = NewKey(values_[i], times_[i], type);
      Curve_AppendKey(curve_, keys_[i]);
    }
    for (; k; k = NextKey(k))
      if (k->time > lastTime) AppendCopy(curve_, k, type);
    Curve_UpdateTimeRange(curve_);
    Rebuild(curve_);
  }

  // Each inner frame key in turn leaves when the curve without it stays
  // within the tolerance wherever its loss can reach.
  void Thin(bool showProgress) {
    // A natural spline's every tangent hangs on every key.
    const bool global = curve_->type == CurveSpline;
    for (std::size_t i = 1; i + 1 < keys_.size(); ++i) {
      if (showProgress && i % kPollEvery == 0) {
        if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
        PollUserCancel();
      }
      CurveKey* key = keys_[i];
      CurveKey* before = PreviousKey(key);
      Unlink(key);
      Rebuild(curve_);
      const CurveKey* from = PreviousKey(before) ? PreviousKey(before) : before;
      const CurveKey* next = NextKey(before);
      const CurveKey* to = next && NextKey(next) ? NextKey(next) : next;
      if (global ? Worst(-1, 1e300) < 0 : Worst(from->time, to ? to->time : 1e300) < 0) {
        delete key;
        keys_[i] = nullptr;
      } else {
        Relink(before, key);
      }
    }
    Rebuild(curve_);
    // A loss can reach further than the window (a run of flat keys): the
    // worst frame takes its key back until every frame holds.
    for (std::size_t guard = 0; guard < keys_.size(); ++guard) {
      const std::int64_t worst = Worst(-1, 1e300);
      if (worst < 0 || keys_[std::size_t(worst)]) break;
      CurveKey* key = NewKey(values_[std::size_t(worst)], times_[std::size_t(worst)], curve_->type);
      CurveKey* before = nullptr;
      for (std::int64_t j = worst - 1; j >= 0 && !before; --j) before = keys_[std::size_t(j)];
      keys_[std::size_t(worst)] = key;
      Relink(before, key);
      Rebuild(curve_);
    }
  }

 private:
  void Unlink(CurveKey* key) {
    Atlas::ObjectNodeUnlink(curve_->firstKey, key);
    curve_->count -= 1;
    if (curve_->currentKey == key) curve_->currentKey = curve_->firstKey;
    Curve_ForgetSegment(curve_);
  }
  void Relink(CurveKey* before, CurveKey* key) {
    Atlas::ObjectNodeInsertAfter(before, key);
    curve_->count += 1;
    Curve_ForgetSegment(curve_);
  }

  // The frame of the window from..to whose value is furthest outside the
  // tolerance; -1 when every one holds.
  std::int64_t Worst(double from, double to) {
    std::int64_t worst = -1;
    double most = 0;
    const std::size_t begin = std::size_t(std::lower_bound(times_.begin(), times_.end(), from) - times_.begin());
    const std::size_t end = std::size_t(std::upper_bound(times_.begin(), times_.end(), to) - times_.begin());
    for (std::size_t i = begin; i < end; ++i) {
      const double error = std::fabs(Curve_Evaluate(curve_, times_[i], 0) - values_[i]);
      // A tolerance that is no number keeps every key.
      if (!(error <= tolerance_) && (worst < 0 || error > most)) worst = std::int64_t(i), most = error;
    }
    return worst;
  }

  CurveBlock* curve_;
  std::int32_t first_;
  double tolerance_;
  std::vector<double> values_, times_;
  std::vector<CurveKey*> keys_;  // the frame keys, null once removed
};

}  // namespace

bool Curve_FitKeys(CurveBlock* source, CurveBlock* target, std::int32_t firstFrame, std::int32_t lastFrame,
                   double tolerance, bool showProgress) {
  if (!source || !target || source == target || source->type == CurveSpeed) return false;
  const std::int32_t first = std::max(firstFrame, 1);
  const std::int32_t last = std::min(lastFrame, Time_FrameCount());
  if (last < first) return false;
  std::vector<double> values(std::size_t(std::int64_t(last) - first + 1));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::int32_t frame = first + std::int32_t(i);
    const double t = Time_FrameToTime(frame);
    values[i] = Curve_ValueAtFrame(source, frame, t, t, 0);
  }
  Curve_CopyFrom(target, source);
  Curve_FreeKeys(target);
  Fit fit(target, first, tolerance, std::move(values));
  fit.Build(source);
  fit.Thin(showProgress);
  Curve_UpdateTimeRange(target);
  return true;
}
