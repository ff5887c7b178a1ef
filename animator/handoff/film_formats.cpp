/*
 * Looks film formats up in numbered resources and derives sizes, ratios, names and a menu from
 * them. The lookups all go through the record reader, which loads the resource again each time. A
 * format without usable sizes leaves the caller's values alone, so callers set their defaults
 * before they ask.
 */
#include "animator/handoff/film_formats.h"

#include <algorithm>
#include <memory>
#include <new>

#include "animator/media/image_output_spec.h"
#include "base/fourcc.h"
#include "base/fw_string.h"
#include "base/string_lists.h"
#include "framework/op_menu.h"

namespace {

const Atlas::FourCC kCine = Atlas::MakeFourCC("Cine");
constexpr int kFilmTexts = 25206;
constexpr int kCustomItem = 1;
constexpr double kMillion = 1000000.0;

}  // namespace

bool ReadCineResource(std::int32_t n, CineRecord* out) {
  const ResourceData data(kCine, int(n));
  // The span below must cover a whole record, so a shorter resource counts as one that cannot be
  // loaded.
  if (data.Length() < kCineRecordSize) return false;
  ReadCineRecord(std::span<const std::uint8_t>(data.Data(), std::size_t(data.Length())), out);
  return true;
}

void ReadCineResource(std::int32_t n, double* first, double* second) {
  CineRecord r;
  // A side that is not positive would give negative film heights and lens
  // conversions: such a format has no sizes.
  if (!ReadCineResource(n, &r) || r.first < 1 || r.second < 1) return;
  if (first) *first = r.first / kMillion;
  if (second) *second = r.second / kMillion;
}

double GetCineAspect(std::int32_t n) {
  // These defaults make an unreadable format square. Stored sizes of 24000000 and 18000000 become
  // 24 and 18 and give 0.75.
  double first = 1, second = 1;
  ReadCineResource(n, &first, &second);
  return first != 0 ? second / first : 1.0;
}

double CineSmallerSize(std::int32_t n, double a, double b) {
  if (n != 0) {
    // For a numbered format the caller's a and b are dropped first, so an unreadable one answers
    // 1.
    a = b = 1;
    ReadCineResource(n, &a, &b);
  }
  return std::min(a, b);
}

bool GetCineName(std::int32_t n, FWString* out) {
  CineRecord r;
  if (!ReadCineResource(n, &r)) return false;
  out->Set(r.name + 1, r.name[0]);
  return true;
}

FWOpMenu* BuildFilmFormatMenu() {
  try {
    auto menu = std::make_unique<FWOpMenu>("", 0, kOpSubMenu);
    FWDynamicString text;
    GetIndStringToFWString(text, kFilmTexts, kCustomItem);
    menu->AppendItem(new FWOpItem(text, 1, 0));
    const int count = CountResources(kCine, 1, 9999);
    for (int n = 1; n <= count; ++n) {
      FWStr<31> name;
      // Number 1 belongs to the custom entry, so format 3 becomes item 4. A format without a
      // readable name is left out, and those behind it keep their numbers.
      if (GetCineName(n, &name)) menu->AppendItem(new FWOpItem(name, n + 1, 0));
    }
    return menu.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SetFilmFormat(ImageOutputSpec* spec, std::int32_t n, std::int32_t value) {
  if (!spec) return;
  spec->filmFormat = std::int16_t(n);
  spec->filmFormatValue = std::int16_t(value);
  // When the format has no usable sizes, the spec keeps its former width and height.
  ReadCineResource(n, &spec->filmWidth, &spec->filmHeight);
}
