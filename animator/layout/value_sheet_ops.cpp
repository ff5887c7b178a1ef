/*
 * Changes the selected cells of a value sheet: set, calculate, transform, randomize, interpolate,
 * repeat and oscillate. Each operation is a function on one Track, which hides whether the columns
 * are frames, key numbers or key parameters. SheetRun walks the selected rows, builds the tracks,
 * records curves for undo before they change, and uses flags on the curves so that one reached
 * through several rows is changed once. Most operations turn a stored value into its user form,
 * change it, coerce it and turn it back; interpolation and repetition stay with stored values.
 * ValueSheetLink offers the functions as a service and reloads the edit field after each.
 */
#include "animator/layout/value_sheet_ops.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/layout/layout_edit.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/value_sheet_walk.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/undo_services.h"
#include "base/env_exception.h"
#include "base/number_format.h"
#include "base/number_text.h"

namespace {

constexpr std::int32_t kCursorTicks = 60;
constexpr std::int32_t kElementRowId = 2010;

// With kFrames a column is a frame, with kKeys a key number whose value is edited, and with
// kParameter a key number whose cell is a setting of that key.
enum class Form { kFrames, kKeys, kParameter };

// One curve of a selected row, or one parameter row of sheet B, as the
// operations read and write it column by column (stored values).
struct Track {
  Form form = Form::kFrames;
  Element* element = nullptr;
  Channel* channel = nullptr;   // the channel the curve belongs to
  CurveBlock* curve = nullptr;  // carries the marks
  std::int32_t id = 0;          // recorded for undo under this id
  std::int32_t kind = 0;        // parameter rows: the row kind
  std::int16_t valueType = 0;   // the number kind values are coerced to
  std::int32_t length = 0;      // the row's columns
  // Borrowed, and read for kFrames only, so other tracks may leave it null. It can point at a
  // caller's local TimingCurve, which must outlive the operation.
  const TimingCurve* samples = nullptr;

  bool Parameter() const { return form == Form::kParameter; }

  double Read(std::int32_t x) const {
    switch (form) {
      case Form::kFrames:
        return Curve_ValueAtFrame(curve, x, Time_FrameToTime(x), Curve_SampleTime(samples, x), 0);
      case Form::kKeys: return Curve_KeyValue(curve, x);
      case Form::kParameter: break;
    }
    // The row kind less a fixed offset gives the parameter's number. Write uses the same offsets
    // 5, 12 and 8, so a change to the row kinds has to reach both.
    if (kind >= kRowInterpolationA && kind <= kRowInterpolationC) return Channel_KeyTCB(channel, kind - 5, x);
    if (kind == kRowCurve5A || kind == kRowCurve5B) return Channel_KeyTangent(channel, kind - 12, x);
    // A column without a key reads as 0.
    return Curve_KeyAt(curve, x) ? Curve_KeySpeedValue(curve, kind - 8, x) : 0;
  }

  void Write(std::int32_t x, double v) {
    // A value that may not be stored is dropped without notice: the cell keeps what it had and the
    // operation goes on to the next column.
    if (!SheetValue_Storable(v, Parameter())) return;
    switch (form) {
      case Form::kFrames: return Curve_FrameTablePut(curve, x, v);
      case Form::kKeys: return Curve_SetKeyValue(curve, x, v);
      case Form::kParameter: break;
    }
    if (kind >= kRowInterpolationA && kind <= kRowInterpolationC) return Channel_SetKeyTCB(channel, x, kind - 5, float(v));
    if (kind == kRowCurve5A || kind == kRowCurve5B) return Channel_SetKeyTangent(channel, x, kind - 12, v);
    SheetKey_SetSpeedParameter(curve, x, kind - 8, v);
  }

  // Parameters have no handler.
  double ToUser(double v) const {
    // The handler changes v in place; code 1 is the way to the user's form and code 2, below, the
    // way back.
    if (!Parameter()) Channel_CallHandler(channel, 1, ValueTypeDouble, &v);
    return v;
  }
  double ToStored(double v) const {
    if (!Parameter()) Channel_CallHandler(channel, 2, ValueTypeDouble, &v);
    return v;
  }
  double Coerce(double v) const { return CoerceNumber(v, valueType); }
};

// What an operation does to one track over the selected columns c1..c2.
struct Block {
  std::int32_t c1 = 0, c2 = 0;
  // May lie outside c1..c2, so an operation that reads from it has to clamp it first.
  std::int32_t current = 0;  // the current column
};
using TrackOperation = std::function<void(Track&, const Block&)>;

// Run walks the rows, Dispatch chooses by high code and kind, and the step methods build the
// tracks and take care of undo, rebuilding and dirty channels around the operation.
class SheetRun {
 public:
  SheetRun(LayoutPane* pane, TrackOperation op) : pane_(pane), op_(std::move(op)) {}

  void Run() {
    BusyCursorScope cursor(kCursorTicks);
    // Has to span the whole loop: CurveStep knows a curve from an earlier row by these flags
    // alone.
    SheetMarksScope marks(kCurveHandledMark | kCurveRecordedMark);
    SheetRectangle rect;
    if (!Sheet_SelectedRectangle(pane_, &rect)) return;
    block_ = {rect.c1, rect.c2, pane_->selection.currentColumn};
    try {
      for (std::int32_t r = rect.r1; r <= rect.r2; ++r) {
        cursor.Animate();
        PollUserCancel();
        SheetRow row;
        // Columns past the row's own would index past it.
        if (!SheetRow_Read(pane_, r, &row) || block_.c2 < block_.c1 || block_.c2 > row.length) continue;
        // Operations can count on c1 <= c2 <= row.length and read both ends unchecked. Columns 3
        // to 20 on a row of 12 skip the row; they are not cut to 12.
        Dispatch(row);
      }
    } catch (const User_KeyCancelX&) {
      // A quiet end: what was written stays in the open step.
    }
  }

 private:
  // Fills the caller's own curve for scalar and three-part channels and returns it; other kinds
  // share the project's frame curve. The caller must keep own alive while the track is in use.
  static const TimingCurve* SamplesOf(Channel* channel, TimingCurve* own) {
    if (!channel || (channel->valueKind != ChannelScalar && channel->valueKind != ChannelThree))
      return &gProjectFrameCurve;
    Channel_GetRetimeSamples(channel, own);
    return own;
  }

  // The curve once per operation: recorded before its first change, then
  // handled; a second visit does nothing.
  void CurveStep(Track& t) {
    if (!t.curve || (t.curve->flags & kCurveHandledMark)) return;
    Record(t);
    // Set before the operation runs, since Coerce and the inversion in ValueSheet_Transform go by
    // it.
    t.valueType = t.curve->unit;
    op_(t, block_);
    t.curve->flags |= kCurveHandledMark;
  }

  // Needs a curve, as the flag lives on it. The flag is set even when no undo service is
  // installed.
  void Record(const Track& t) {
    if (t.curve->flags & kCurveRecordedMark) return;
    if (UndoServices* undo = Undo::Get()) {
      // Frame edits change the frame table and record the channel's keys; key and parameter edits
      // record the channel under the track's id.
      if (t.form == Form::kFrames) undo->Undo_RecordChannelKeys(t.element, t.id);
      else undo->Undo_RecordChannel(t.element, t.id);
    }
    t.curve->flags |= kCurveRecordedMark;
  }

  void ChannelStep(Element* element, Channel* channel, Form form, std::int32_t length, const TimingCurve* samples) {
    // A locked channel is left alone in the frame sheets and edited in the key sheet.
    if (form == Form::kFrames && !Channel_IsEditable(channel)) return;
    Sheet_ForComponentCurves(channel, [&](CurveBlock* curve, std::int32_t id) {
      Track t{form, element, channel, curve, id};
      t.length = length;
      t.samples = samples;
      CurveStep(t);
    });
    // Rebuilt once, after the operation has written all component curves; frame edits do not
    // rebuild.
    if (form == Form::kKeys) Channel_RebuildCurve(channel);
    DirtyChannels_Add(channel, 0);
  }

  void ChannelRow(const SheetRow& row, Form form) {
    Sheet_ForValueChannels(row.group, [&](Channel* c) {
      TimingCurve own;
      ChannelStep(row.element, c, form, row.length, SamplesOf(c, &own));
    });
    Layout_GroupRowFlag(row.element, row.id);
  }

  void ElementRow(const SheetRow& row, Form form) {
    Sheet_ForElementChannels(row.element, [&](Channel* c) {
      // Element rows read every channel along the project's frame curve, not along retime samples
      // of its own as ChannelRow does.
      ChannelStep(row.element, c, form, row.length, &gProjectFrameCurve);
    });
    Layout_GroupRowFlag(row.element, kElementRowId);
  }

  // The result can be null. CurveStep ignores a null curve, and the key parameter case tests for
  // it.
  CurveBlock* ComponentCurve(const SheetRow& row) {
    return Channel_FindComponentCurve(Element_GetChannels(row.element), row.id);
  }

  // Closes a key-sheet row that did not go through ChannelStep, which does its own rebuild and
  // dirty note.
  void Finish(const SheetRow& row) {
    Channel_RebuildCurve(row.group);
    DirtyChannels_Add(row.group, 0);
    Layout_GroupRowFlag(row.element, row.id);
  }

  void ParameterRow(const SheetRow& row, CurveBlock* curve) {
    // Interpolation parameters live on every part's keys: the negative id
    // records them all.  Key parameters are the speed curve's own.
    const bool everyPart = row.kind < kRowKeyParameterA || row.kind > kRowKeyParameterB;
    // For a group with id 1230, an interpolation row records under -1230, while a key parameter
    // row records under its own row id.
    Track t{Form::kParameter, row.element, row.group, curve, everyPart ? -row.group->id : row.id, row.kind};
    t.length = row.length;
    // Key parameter 1 is never negative.
    t.valueType = row.kind == kRowKeyParameterA ? 6 : 0;
    // The handled flag is not tested here: several parameter rows share one curve and each needs
    // its own run. They still share one undo record.
    Record(t);
    op_(t, block_);
    Finish(row);
  }

  void Dispatch(const SheetRow& row) {
    const bool channelKind = SheetRow_IsChannelKind(row.kind);
    switch (row.high) {
      case 1:
      case 5:
        if (channelKind && row.group) ChannelRow(row, Form::kFrames);
        else if (row.kind == kRowElement) ElementRow(row, Form::kFrames);
        return;
      case 2:
      case 6: {
        // The lock is tested here because this path does not pass through ChannelStep.
        if (!channelKind || !row.group || !Channel_IsEditable(row.group)) return;
        TimingCurve own;
        Track t{Form::kFrames, row.element, row.group, ComponentCurve(row), row.id};
        t.length = row.length;
        t.samples = SamplesOf(row.group, &own);
        CurveStep(t);
        DirtyChannels_Add(row.group, 0);
        Layout_GroupRowFlag(row.element, row.id);
        return;
      }
      // Leaves the switch for the key rows below; codes not listed have nothing to edit.
      case 4: break;
      default: return;
    }
    if (channelKind && row.group) return ChannelRow(row, Form::kKeys);
    // Element rows are settled before the group test, which the kinds below need because they use
    // row.group unchecked.
    if (row.kind == kRowElement) return ElementRow(row, Form::kKeys);
    if (!row.group) return;
    switch (row.kind) {
      case kRowComponent: {
        Track t{Form::kKeys, row.element, row.group, ComponentCurve(row), row.id};
        t.length = row.length;
        CurveStep(t);
        return Finish(row);
      }
      case kRowInterpolationA:
      case kRowInterpolationB:
      case kRowInterpolationC:
      case kRowCurve5A:
      case kRowCurve5B:
        // The main curve serves here to carry the flags; Track reads and writes these kinds
        // through the channel and the key number.
        return ParameterRow(row, Channel_GetMainCurve(row.group));
      case kRowKeyParameterA:
      case kRowKeyParameterB: {
        CurveBlock* keys = ComponentCurve(row);
        // A curve with fewer than two keys is left alone, as in ValueSheet_DeleteSelectedKeys.
        if (keys && keys->count >= 2) ParameterRow(row, keys);
        return;
      }
      default: return;
    }
  }

  LayoutPane* pane_;
  TrackOperation op_;
  Block block_;
};

void RunOnSheet(LayoutPane* pane, TrackOperation op) { SheetRun(pane, std::move(op)).Run(); }

// A new value from each cell's user value: stored, shown, the formula,
// coerced, stored again.
using CellFormula = std::function<double(double value, std::int32_t column)>;
void RunFormula(LayoutPane* pane, CellFormula formula) {
  RunOnSheet(pane, [&](Track& t, const Block& b) {
    for (std::int32_t x = b.c1; x <= b.c2; ++x) {
      if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
      t.Write(x, t.ToStored(t.Coerce(formula(t.ToUser(t.Read(x)), x))));
    }
  });
}

// The program's own generator, so that other users of the run-time
// library's cannot change what a seed gives: the classic 15-bit one.
class SheetRandom {
 public:
  // Seed 1 starts the state at 32767.
  explicit SheetRandom(std::int32_t seed) : state_(std::uint32_t(TruncToInt(double(seed) * 32767))) {}
  double Signed() {
    state_ = state_ * 1103515245u + 12345u;
    const std::int32_t g = std::int32_t((state_ >> 16) & 0x7fff);
    // g runs from 0 to 32767, so the result goes from -1 at 0 through 0 at 16383 to just above 1
    // (16384 / 16383).
    return (g - 16383) / 16383.0;
  }

 private:
  std::uint32_t state_;
};

// (1 - t) to the power e; 0 once t reaches 1.
double DecayFactor(double e, double t) { return t >= 1 ? 0 : std::pow(1 - t, e); }

void Hermite(Track& t, const Block& b) {
  const double a = t.Read(b.c1), z = t.Read(b.c2);
  // The sheet's ends stand for the columns beyond them.
  const double p = t.Read(std::max(1, b.c1 - 1)), q = t.Read(std::min(t.length, b.c2 + 1));
  // End slopes from the neighbouring columns. With p = 6, a = 0, z = 12 and q = 12, g is 1 and h
  // is 2; halfway, s = 0.5 gives 6 + 0.125 - 0.25 = 5.875 instead of the linear 6.
  const double g = (z - p) / 6, h = (q - a) / 6;
  // The selected ends keep their values. One column or two adjacent ones give no pass, so the
  // division by c2 - c1 never meets zero.
  for (std::int32_t x = b.c1 + 1; x < b.c2; ++x) {
    const double s = double(x - b.c1) / (b.c2 - b.c1), s2 = s * s, s3 = s2 * s;
    const double w = a * (2 * s3 - 3 * s2 + 1) + z * (3 * s2 - 2 * s3) + g * (s3 - 2 * s2 + s) + h * (s3 - s2);
    t.Write(x, t.Coerce(w));
  }
}

void Linear(Track& t, const Block& b) {
  const double a = t.Read(b.c1), z = t.Read(b.c2);
  // From 10 in column 3 to 30 in column 7, column 4 gets 10 + 1 * 20 / 4 = 15. Both ends were read
  // beforehand and are not written.
  for (std::int32_t x = b.c1 + 1; x < b.c2; ++x) t.Write(x, t.Coerce(a + (x - b.c1) * (z - a) / (b.c2 - b.c1)));
}

// The value of column x > c2 from the source values v (columns c1..c2).
class Repetition {
 public:
  Repetition(std::int32_t mode, const Block& b, const std::vector<double>& v)
      : mode_(mode), c1_(b.c1), c2_(b.c2), v_(v), offset_(v.back()) {}

  // Mode 3 adds to offset_ as it goes, so columns must be asked for once each, in rising order
  // from c2 + 1.
  double At(std::int32_t x) {
    const std::int32_t n = c2_ - c1_ + 1, d = n - 1, h = x - c2_ - 1;
    // With a single source column d is 0, and the divisions below would fail.
    if (n == 1) return v_[0];
    switch (mode_) {
      // Starts over at the first column: A B C goes on A B C.
      case 1: return V(c1_ + h % n);
      // Runs back and forth without doubling the turning values: A B C goes on B A B C. An even
      // pass h / d runs backward, an odd one forward.
      case 2: return V((h / d + 2) % 2 == 0 ? c2_ - h % d - 1 : c1_ + h % d + 1);
      // Each pass continues from where the last one ended. The source 1, 2, 4 starts with offset 4
      // and gives 5 and 7; the offset then becomes 7, and 8 and 10 follow.
      default: {
        const std::int32_t m = c1_ + h % d;
        const double w = offset_ + (V(m + 1) - V(c1_));
        if (m == c2_ - 1) offset_ += V(c2_) - V(c1_);
        return w;
      }
    }
  }

 private:
  double V(std::int32_t column) const { return v_[std::size_t(column - c1_)]; }
  std::int32_t mode_, c1_, c2_;
  const std::vector<double>& v_;
  double offset_;
};

}  // namespace

void ValueSheet_SetValues(LayoutPane* pane, std::int32_t mode, double value) {
  if (mode == 1) {
    RunOnSheet(pane, [](Track& t, const Block& b) {
      // With columns 4 to 9 selected and the current column at 12, the value is taken from column
      // 9.
      const std::int32_t s = std::clamp(b.current, b.c1, b.c2);
      // A stored value copied within one track, so it needs neither handler nor coercion.
      const double v = t.Read(s);
      for (std::int32_t x = b.c1; x <= b.c2; ++x)
        if (x != s) t.Write(x, v);
    });
  } else if (mode == 2) {
    RunOnSheet(pane, [value](Track& t, const Block& b) {
      // Parameters take the number as it was typed.
      const double v = t.ToStored(t.Parameter() ? value : t.Coerce(value));
      // The same stored value goes to all the columns; it depends on the track, not on the cell.
      for (std::int32_t x = b.c1; x <= b.c2; ++x) t.Write(x, v);
    });
  }
}

void ValueSheet_ApplyExpression(LayoutPane* pane, const std::string& text) {
  // Cut to a field's length the text would be another expression, and a
  // text that is no expression or number would read as 0.
  if (text.size() > 255) return;
  unsigned char counted[256];
  // A length byte followed by the text, which is why 255 characters are the most the 256 bytes can
  // hold.
  counted[0] = std::uint8_t(text.size());
  std::copy_n(text.data(), counted[0], counted + 1);
  if (!IsExpressionText(counted[0], counted + 1) && !TextIsNumber(counted[0], counted + 1)) return;
  RunOnSheet(pane, [&](Track& t, const Block& b) {
    // The text is parsed again for each cell, because the cell's present user value goes into the
    // parse.
    for (std::int32_t x = b.c1; x <= b.c2; ++x) {
      // The parse modes are not the number kinds: the coercion below keeps
      // the value in its kind.
      const double v = ParsePStringNumber(counted, t.ToUser(t.Read(x)), 0);
      t.Write(x, t.ToStored(t.Coerce(v)));
    }
  });
}

void ValueSheet_Transform(LayoutPane* pane, std::int32_t mode, double amount) {
  if (mode < 1 || mode > 3) return;
  RunOnSheet(pane, [&](Track& t, const Block& b) {
    for (std::int32_t x = b.c1; x <= b.c2; ++x) {
      double v = t.ToUser(t.Read(x));
      // The inversion depends on the number kind: 55 becomes 200 for kind 2, 0.25 becomes 0.75 for
      // kind 7, and other kinds change sign.
      if (mode == 1) v = t.valueType == 2 ? 255 - v : t.valueType == 7 ? 1 - v : -v;
      else if (mode == 2) v *= amount;
      else v += amount;
      t.Write(x, t.ToStored(t.Coerce(v)));
    }
  });
}

void ValueSheet_Randomize(LayoutPane* pane, std::int32_t mode, double amount, std::int32_t seed) {
  if (mode != 1 && mode != 2) return;
  // One generator serves the whole run, so a cell's number depends on how many cells were changed
  // before it. The same seed over the same selection draws the same sequence.
  SheetRandom random(seed);
  RunFormula(pane, [&](double v, std::int32_t) {
    const double r = random.Signed();
    // Mode 1 spreads by a fixed amount, mode 2 in proportion to the value. With r = 0.5, amount
    // 0.1 and v = 50 they give 50.05 and 52.5; in mode 2 a 0 stays 0.
    return mode == 1 ? v + r * amount : v + r * amount * v;
  });
}

void ValueSheet_Interpolate(LayoutPane* pane, std::int32_t mode) {
  if (mode != 1 && mode != 2) return;
  RunOnSheet(pane, mode == 1 ? TrackOperation(Linear) : TrackOperation(Hermite));
}

void ValueSheet_Repeat(LayoutPane* pane, std::int32_t mode) {
  if (mode < 1 || mode > 6) return;
  RunOnSheet(pane, [mode](Track& t, const Block& b) {
    // The source is read in full before the first write, and Repetition keeps a reference to it.
    std::vector<double> source;
    source.reserve(std::size_t(b.c2 - b.c1 + 1));
    bool changes = false;
    for (std::int32_t x = b.c1; x <= b.c2; ++x) {
      source.push_back(t.Read(x));
      changes |= source.size() > 1 && source.back() != source[source.size() - 2];
    }
    // Modes 4 to 6 are modes 1 to 3 for varying sources only: a track whose selected values are
    // all equal keeps the columns after them.
    if (mode >= 4 && !changes) return;
    Repetition repetition((mode - 1) % 3 + 1, b, source);
    // Fills from the column after the selection to the end of the row, in the rising order
    // Repetition needs.
    for (std::int32_t x = b.c2 + 1; x <= t.length; ++x) t.Write(x, t.Coerce(repetition.At(x)));
  });
}

double ValueSheet_OscillationAt(std::int32_t mode, const ValueSheetOscillation& wave, std::int32_t c1,
                                std::int32_t c2, std::int32_t x) {
  // Position within the selection, 0 at c1 and 1 at c2; columns outside take the nearer end.
  // Within the selection c2 must be greater than c1, or this divides by zero.
  const double t = x < c1 ? 0 : x > c2 ? 1 : double(x - c1) / (c2 - c1);
  double angle = 0, amplitude = wave.amplitude;
  if (mode == 1 || mode == 2) {
    // Starts at the crest, 90 degrees, and dies away to 0 at c2. With one cycle, decay 1 and t =
    // 0.5, the angle is 270 and the offset is minus half the amplitude.
    angle = t * 360 * wave.cycles + 90;
    amplitude *= DecayFactor(wave.decay, t);
  } else {
    angle = t * 360 * wave.cycles + wave.phase;
    // Fade lengths are fractions of the selection. With length 0.2 and exponent 1, t = 0.05 gives
    // a quarter of the amplitude and t = 0 gives none.
    if (wave.fadeInLength > 0 && t < wave.fadeInLength)
      amplitude = wave.amplitude * DecayFactor(wave.fadeInExponent, 1 - t / wave.fadeInLength);
    // Replaces the fade-in amplitude and does not multiply it, so the fade-out wins where the two
    // overlap.
    if (wave.fadeOutLength > 0 && wave.fadeOutLength > 1 - t)
      amplitude = wave.amplitude * DecayFactor(wave.decay, 1 - (1 - t) / wave.fadeOutLength);
  }
  // The degree factor as the program always had it: pi / 180 in single precision.
  const double offset = std::sin(angle * 0.01745329238474369) * amplitude;
  return wave.invert ? -offset : offset;
}

void ValueSheet_Oscillate(LayoutPane* pane, std::int32_t mode, const ValueSheetOscillation& wave) {
  if (!pane || mode < 1 || mode > 4) return;
  const LayoutSelection& s = pane->selection;
  // A single selected column has no span for the wave to run over, and OscillationAt would divide
  // by zero.
  if (std::abs(s.endColumn - s.anchorColumn) < 1) return;
  RunOnSheet(pane, [&](Track& t, const Block& b) {
    for (std::int32_t x = b.c1; x <= b.c2; ++x) {
      const double offset = ValueSheet_OscillationAt(mode, wave, b.c1, b.c2, x);
      const double v = t.ToUser(t.Read(x));
      // Modes 1 and 3 add the wave; modes 2 and 4 scale it by the cell's value, so a cell at 0
      // stays 0.
      t.Write(x, t.ToStored(t.Coerce(mode == 1 || mode == 3 ? v + offset : v + offset * v)));
    }
  });
}

namespace {

// The layout window's field over its sheet's anchor shows the value the
// operation left there: a Return would write back the one shown before.
void ShowNewValueInField(LayoutPane* pane) {
  LayoutModel* model = Layout_Model();
  if (model && pane && model->grid.Pane(3) == pane) LayoutEdit_ReloadText(model, nullptr);
}

// Each override runs the function of the same name and then reloads the field, whether or not a
// cell was changed.
class ValueSheetLink final : public ValueSheetServices {
 public:
  // The leading :: in these overrides is needed: without it the name would mean the member itself,
  // which would call itself without end.
  void ValueSheet_SetValues(LayoutPane* pane, std::int32_t mode, double value) override {
    ::ValueSheet_SetValues(pane, mode, value);
    ShowNewValueInField(pane);
  }
  void ValueSheet_ApplyExpression(LayoutPane* pane, const std::string& text) override {
    ::ValueSheet_ApplyExpression(pane, text);
    ShowNewValueInField(pane);
  }
  void ValueSheet_Transform(LayoutPane* pane, std::int32_t mode, double amount) override {
    ::ValueSheet_Transform(pane, mode, amount);
    ShowNewValueInField(pane);
  }
  void ValueSheet_Randomize(LayoutPane* pane, std::int32_t mode, double amount, std::int32_t seed) override {
    ::ValueSheet_Randomize(pane, mode, amount, seed);
    ShowNewValueInField(pane);
  }
  void ValueSheet_Interpolate(LayoutPane* pane, std::int32_t mode) override {
    ::ValueSheet_Interpolate(pane, mode);
    ShowNewValueInField(pane);
  }
  void ValueSheet_Repeat(LayoutPane* pane, std::int32_t mode) override {
    ::ValueSheet_Repeat(pane, mode);
    ShowNewValueInField(pane);
  }
  void ValueSheet_Oscillate(LayoutPane* pane, std::int32_t mode, const ValueSheetOscillation& wave) override {
    ::ValueSheet_Oscillate(pane, mode, wave);
    ShowNewValueInField(pane);
  }
};

}  // namespace

void ValueSheet_InstallServices(bool install) {
  // Static, so the installed pointer stays valid after this call returns. Installing twice hands
  // over the same object.
  static ValueSheetLink link;
  ValueSheets::Install(install ? &link : nullptr);
}
