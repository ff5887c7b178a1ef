// QuickTime VR 1.0 object movies: the navigation record and controller type
// stored as user data of a rendered movie, with its poster view and a
// selection of one loop.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/byte_order.h"
#include "base/env_exception.h"
#include "base/files/fs_locator.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_writer.h"
#include "renderer/Source/QTVRWarp.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"

namespace {

// 16.16 fixed point, half away from zero; false when it would not fit.
bool Fixed(float v, std::int64_t* out) {
  // The float is widened to double before scaling, so the product is exact and only the rounding
  // changes it: 1.5 becomes 98304. NaN and infinity fail the finite test. The limit is on the
  // magnitude, so -32768.0 is refused as well.
  const double f = std::round(double(v) * 65536.0);
  if (!std::isfinite(f) || std::fabs(f) > double(std::numeric_limits<std::int32_t>::max())) return false;
  *out = static_cast<std::int64_t>(f);
  return true;
}

bool Fits32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// Every refusal comes before the first write to the record, so a false result leaves the caller's
// record as it was.
bool MakeObjectRecord(const QTObjectMovieSettings& p, std::uint32_t frameDuration, std::uint32_t posterTime,
                      QTVRObjectRecord* record) {
  const std::int32_t type = p.words[0], columns = p.words[1], rows = p.words[2], loop = p.words[3],
                     ticks = p.words[4];
  // These values are stored in 16 bits. Columns, loop and frame duration are also divisors below,
  // hence their lower bound of 1.
  auto field = [](std::int64_t v, std::int64_t low) { return v >= low && v <= 0xFFFF; };
  if (!field(type, 0) || !field(columns, 1) || !field(rows, 1) || !field(loop, 1) || !field(ticks, 0) ||
      !field(frameDuration, 1))
    return false;
  std::int64_t fov, startH, endH, startV, endV;
  if (!Fixed(p.reals[4], &fov) || !Fixed(p.reals[0], &startH) || !Fixed(p.reals[1], &endH) ||
      !Fixed(p.reals[2], &startV) || !Fixed(p.reals[3], &endV))
    return false;
  // The poster's time picks its view. With a duration of 100, loops of 2 frames and 5 columns,
  // time 1500 is frame 15, view 7, thus column 2 of row 1.
  const std::int64_t view = std::int64_t(posterTime) / frameDuration / loop;
  const std::int64_t column = view % columns, row = view / columns;
  std::int64_t panH = startH, panV = startV;
  if (columns > 1) {
    // A closed turn has as many steps as columns; an open one one fewer.
    const std::int64_t steps = endH - startH == (std::int64_t(360) << 16) ? columns : columns - 1;
    // The step is cut to a whole 1/65536 degree before it is multiplied. From 0 to 360 in 36
    // columns it is 655360, or 10 degrees, so column 2 looks at 20 degrees.
    panH = startH + (endH - startH) / steps * column;
  }
  // Rows run from startV down to endV: 90 to -90 in 19 rows puts row 1 at 80. A single row stays
  // at startV, which also avoids a division by zero.
  if (rows > 1) panV = startV - (startV - endV) / (rows - 1) * row;
  if (!Fits32(panH) || !Fits32(panV)) return false;
  std::uint8_t* b = record->bytes;
  std::memset(b, 0, sizeof record->bytes);
  const std::uint16_t halves[] = {1, std::uint16_t(columns), std::uint16_t(rows), 0, std::uint16_t(loop),
                                  std::uint16_t(frameDuration), std::uint16_t(type), std::uint16_t(ticks)};
  for (int i = 0; i < 8; ++i) Atlas::StoreBE16(b + 2 * i, halves[i]);
  // The end of the vertical range is stored before its start, the reverse of the order in the
  // settings.
  const std::int64_t words[] = {fov, startH, endH, endV, startV, panH, panV, 0};
  for (int i = 0; i < 8; ++i) Atlas::StoreBE32(b + 16 + 4 * i, static_cast<std::uint32_t>(words[i]));
  record->posterColumn = static_cast<std::int32_t>(column);
  record->posterRow = static_cast<std::int32_t>(row);
  return true;
}

void ConvertToObjectMovie(UFFileRec* movie, const QTObjectMovieSettings* settings) {
  if (!InitQuickTime()) return;
  try {
    Atlas::Mov_MovieAppend target{Atlas::FS_Locator(movie->path)};
    const Atlas::Mov_SampleTable& t = target.Table();
    // Only a movie of this layout can take a new movie atom after its end.
    if (target.IsNew()) {
      UESystemError(kQTVRTag, 45, -2048, movie);
      return;
    }
    // The later steps take the first duration and divide by the time scale, so neither may be
    // missing.
    if (t.sizes.empty() || t.durations.empty() || t.timeScale == 0) {
      UEInternalError(kQTVRTag, kQTVREmptyMovie, 0, movie);
      return;
    }
    // The first sample's duration in the movie's time scale.
    const std::uint64_t duration =
        (std::uint64_t(t.durations.front().second) * Atlas::kMov_MovieTimeScale + t.timeScale / 2) / t.timeScale;
    const std::uint32_t poster = t.times.poster;
    QTVRObjectRecord record;
    // An oversized duration is held at the 32-bit maximum, which MakeObjectRecord refuses; a plain
    // cast could wrap it to a small, acceptable value.
    if (!MakeObjectRecord(*settings, static_cast<std::uint32_t>(std::min<std::uint64_t>(duration, 0xFFFFFFFFu)),
                          poster, &record)) {
      UEInternalError(kQTVRTag, kQTVRObjectValues, settings->words[1], movie);
      return;
    }
    target.SetUserItem(Atlas::MakeFourCC("NAVG"), std::vector<std::uint8_t>(record.bytes, record.bytes + 48));
    target.SetUserItem(Atlas::MakeFourCC("ctyp"), {'s', 't', 'n', 'a'});
    Atlas::Mov_MovieTimes times;
    times.poster = times.current = times.selectionStart = poster;
    // The record's checks hold both factors to 16 bits, so this product fits 32 bits.
    times.selectionDuration = static_cast<std::uint32_t>(settings->words[3]) * static_cast<std::uint32_t>(duration);
    target.SetTimes(times);
    // The inner handlers give a failed commit code 7, apart from the codes 45 and 44 for trouble
    // before it.
    try {
      target.Commit(Atlas::Mov_Writer::Now1904());
    } catch (const Atlas::Mov_FormatX&) {
      UESystemError(kQTVRTag, 7, -2048, movie);
    } catch (const Atlas::Env_ExceptionX&) {
      UESystemError(kQTVRTag, 7, errno, movie);
    }
  } catch (const Atlas::Mov_FormatX&) {
    UESystemError(kQTVRTag, 45, -2048, movie);
  } catch (const Atlas::Env_ExceptionX&) {
    UESystemError(kQTVRTag, 44, errno, movie);
  }
}
