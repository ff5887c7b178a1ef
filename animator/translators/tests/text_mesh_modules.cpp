/*
 * Reads and writes a plain text mesh of groups, points and polygons through the importer and
 * exporter interfaces. Import loads the whole stream into a Reader, takes it apart word by word
 * and hands each group to the target between BeginImport and EndImport; Export walks the groups of
 * a source and writes the same sections in the same order. Both look up the point and polygon
 * interfaces by dynamic_cast and go on without one that is absent. Probe and Import share the
 * virtual Reads, which decides the accepted headers. Malformed text ends with Bab_FormatErrorX.
 */
#include "animator/translators/tests/text_mesh_modules.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/bab_import_target.h"
#include "animator/translators/group.h"
#include "base/files/strm_stream.h"

namespace TextMesh {

namespace {

using BabelLib::Bab_FormatErrorX;

// The fewest bytes a point line ("0 0 0\n"), a polygon line ("1 0\n") and a
// corner (" 0") take: counts beyond what is left of the file are refused
// before anything is read for them.
constexpr std::size_t kSmallestPoint = 6;
constexpr std::size_t kSmallestPolygon = 4;
constexpr std::size_t kSmallestCorner = 2;

// Cuts the text into words at blanks. The position never passes the end of the text, so Left
// cannot wrap around.
class Reader {
 public:
  explicit Reader(std::string text) : text_(std::move(text)) {}

  bool AtEnd() {
    // Blanks are skipped first, so a line end after the last polygon does not look like another
    // group.
    SkipSpace();
    return at_ == text_.size();
  }
  std::size_t Left() const { return text_.size() - at_; }

  // Never returns an empty word. The view points into the reader's own text and is valid only
  // while the reader lives.
  std::string_view Word() {
    SkipSpace();
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsSpace(text_[at_])) ++at_;
    if (at_ == start) throw Bab_FormatErrorX("The file ends inside a group");
    return std::string_view(text_).substr(start, at_ - start);
  }

  template <class T>
  T Number() {
    const std::string_view word = Word();
    T value{};
    // from_chars ignores the locale and reports values out of range. The comparison with the
    // word's end refuses "12x", and an unsigned type refuses "-1".
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) throw Bab_FormatErrorX("A number is malformed");
    return value;
  }

  void Expect(std::string_view keyword) {
    if (Word() != keyword) throw Bab_FormatErrorX("A section keyword is missing");
  }

  // A count of items of at least `smallest` bytes each.
  unsigned long Count(std::size_t smallest) {
    const unsigned long count = Number<unsigned long>();
    // Dividing what is left avoids the overflow that count * smallest could have. The line end
    // after the count is included: after "polygons 1" a last line "1 0" without an end still
    // leaves 4 bytes.
    if (count > Left() / smallest) throw Bab_FormatErrorX("A count is larger than the file");
    return count;
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
  void SkipSpace() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
  }

  std::string text_;
  std::size_t at_ = 0;
};

std::string ReadAll(Atlas::Strm_Stream& stream) {
  stream.SetPosition(0);
  std::string text(stream.GetSize(), '\0');
  // Reads from the start wherever the stream stood; an empty stream is not read at all.
  if (!text.empty()) stream.Read(text.data(), static_cast<std::uint32_t>(text.size()));
  return text;
}

void Write(Atlas::Strm_Stream& stream, const std::string& text) {
  stream.Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

std::string Format(const char* format, double x, double y, double z) {
  // Three numbers in "%.9g" need at most 16 characters each, 51 with the blanks and the line end,
  // so nothing is cut.
  char line[96];
  std::snprintf(line, sizeof line, format, x, y, z);
  return line;
}

}  // namespace

bool Importer::Reads(const char header[4]) const { return std::memcmp(header, "TXM1", 4) == 0; }

bool ImporterV2::Reads(const char header[4]) const {
  return Importer::Reads(header) || std::memcmp(header, "TXM2", 4) == 0;
}

bool Importer::Probe(Atlas::Strm_Stream& stream) {
  Atlas::Strm_PositionGuard guard(stream, 0);
  // Checked before the read, so that a short stream is refused instead of running out of data.
  if (stream.GetSize() < 4) return false;
  char header[4];
  stream.Read(header, 4);
  return Reads(header);
}

void Importer::Import(BabelLib::Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions&) {
  // A target without one of these interfaces gives null. Its numbers are still read and checked,
  // then dropped.
  auto* points = dynamic_cast<BabelLib::Bab_CoordinateTarget*>(&target);
  auto* polygons = dynamic_cast<BabelLib::Bab_PolygonTarget*>(&target);
  Reader reader(ReadAll(stream));
  const std::string_view header = reader.Word();
  // The length is checked first because Reads compares four bytes. It also refuses "TXM12", which
  // Probe accepts by its first four. BeginImport comes after, so a foreign file leaves the target
  // untouched.
  if (header.size() != 4 || !Reads(header.data())) throw Bab_FormatErrorX("The file is not a text mesh");
  target.BeginImport();
  for (int id = 0; !reader.AtEnd(); ++id) {
    reader.Expect("group");
    const int parent = reader.Number<int>();
    // Ids follow the order in the file and -1 means no parent. Group 0 can therefore only have -1,
    // and a cycle is impossible.
    if (parent < -1 || parent >= id) throw Bab_FormatErrorX("A parent group is not read before its child");
    const std::string name(reader.Word());
    target.SelectGroup(id);
    target.SetGroupName(name.c_str());
    if (GroupSpace::Group* group = target.GetGroup(id)) group->parentId = parent;
    reader.Expect("points");
    const unsigned long pointCount = reader.Count(kSmallestPoint);
    for (unsigned long i = 0; i < pointCount; ++i) {
      // Separate declarations fix the order x, y, z; as arguments of one call the reads could
      // happen in any order.
      const double x = reader.Number<double>(), y = reader.Number<double>(), z = reader.Number<double>();
      if (points) points->SetPoint(static_cast<int>(i), x, y, z);
    }
    reader.Expect("polygons");
    const unsigned long polygonCount = reader.Count(kSmallestPolygon);
    for (unsigned long p = 0; p < polygonCount; ++p) {
      const unsigned long cornerCount = reader.Count(kSmallestCorner);
      if (cornerCount == 0) throw Bab_FormatErrorX("A polygon has no corners");
      // Count has limited this size to half the bytes left, so a false count cannot ask for a huge
      // vector.
      std::vector<unsigned long> corners(cornerCount);
      for (unsigned long& corner : corners) {
        corner = reader.Number<unsigned long>();
        // Corners count from 0 within their group: with 4 points, 3 is the highest.
        if (corner >= pointCount) throw Bab_FormatErrorX("A polygon corner names no point");
      }
      if (polygons) polygons->AddPolygon(static_cast<int>(p), corners, {});
    }
  }
  target.EndImport();
}

void Exporter::Export(BabelLib::Bab_ExportSource& source, Atlas::Strm_Stream& stream) {
  auto* points = dynamic_cast<BabelLib::Bab_CoordinateSource*>(&source);
  auto* polygons = dynamic_cast<BabelLib::Bab_PolygonSource*>(&source);
  source.BeginExport();
  Write(stream, "TXM1\n");
  for (GroupSpace::Group* group = source.FirstGroup(); group; group = source.NextGroup()) {
    // The count and item calls below take no group id, so the group must be selected before them.
    source.SetCurrentGroup(group->id);
    std::string name;
    source.GetGroupName(name);
    // Import numbers groups by their place in the file, so parents read back correctly when the
    // ids run 0, 1, 2 in the order of this walk.
    Write(stream, "group " + std::to_string(group->parentId) + " " + name + "\n");
    const int pointCount = points ? points->GetPointCount() : 0;
    Write(stream, "points " + std::to_string(pointCount) + "\n");
    for (int i = 0; i < pointCount; ++i) {
      double x, y, z;
      points->GetPoint(i, &x, &y, &z);
      // Nine significant digits bring a float back exactly; a double may be rounded.
      Write(stream, Format("%.9g %.9g %.9g\n", x, y, z));
    }
    const int polygonCount = polygons ? polygons->GetPolygonCount() : 0;
    Write(stream, "polygons " + std::to_string(polygonCount) + "\n");
    std::vector<unsigned long> corners;
    for (int p = 0; p < polygonCount; ++p) {
      polygons->GetPolygon(p, corners);
      std::string line = std::to_string(corners.size());
      for (unsigned long corner : corners) line += " " + std::to_string(corner);
      Write(stream, line + "\n");
    }
  }
  source.EndExport();
}

bool RaisingProbeImporter::Probe(Atlas::Strm_Stream& stream) {
  Atlas::Strm_PositionGuard guard(stream, 0);
  return Atlas::Strm_Read32(stream) == GetFormatCode();
}

}  // namespace TextMesh
