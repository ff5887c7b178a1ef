/*
 * Builds radiosity solution files in memory, byte by byte, from plain descriptions of groups.
 * Small writers put numbers in big-endian order, Chunk and Form wrap bodies in an id and a size,
 * and Group assembles one object from them. SolutionBytes joins the groups under the outer form.
 * Bodies are finished before they are wrapped, because each size comes from the completed string.
 * Inconsistent values in a description are written out as given, so that a reader can be tested on
 * damaged files.
 */
#include "animator/interchange/radiosity/tests/solution_authoring.h"

#include <algorithm>
#include <cstring>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/object_file_format.h"
#include "animator/scene/fact_records.h"
#include "base/extended_real.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

namespace radiosity_test {

namespace {

// Takes the highest byte first, so 0x01020304 goes out as 01 02 03 04 whatever the byte order of
// the machine.
void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

void PutFloat(std::string& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  Put32(out, bits);
}

void PutDouble(std::string& out, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  Put32(out, std::uint32_t(bits >> 32));
  Put32(out, std::uint32_t(bits));
}

// The extra count goes into the size field alone and no bytes are added for it: a 12-byte body
// with an extra of 4 claims 16.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t extra = 0) {
  std::string out = id;
  Put32(out, std::uint32_t(body.size()) + extra);
  return out + body;
}

// The four characters of the type count towards the size of the form.
std::string Form(const std::string& type, const std::string& body) { return Chunk("FORM", type + body); }

std::string StreamBytes(Atlas::Strm_MemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Data()), s.Size());
}

std::string Group(const AuthoredGroup& g) {
  // Gives a non-zero surplus only to the chunk whose id the description names for damage.
  const auto extra = [&](const std::string& id) { return g.oversizedChunk == id ? g.oversizedBy : 0u; };
  GroupInfoRecord header;
  header.coordinateCount = std::int32_t(g.coordinates.size() / 3);
  header.polygonCount = std::int32_t(g.polygons.size());
  header.flags = g.headerFlags;
  // The name is stored as a length byte and then its characters, with no terminator.
  header.name[0] = std::uint8_t(g.name.size());
  std::memcpy(header.name + 1, g.name.data(), g.name.size());
  Atlas::Strm_MemoryStream ginf;
  TransferObjectHeader(ginf, &header, -1, 1);
  std::string body = Form("GHDR", Chunk("GINF", StreamBytes(ginf)));
  if (!g.coordinates.empty()) {
    std::string c;
    for (std::size_t i = 0; i < g.coordinates.size(); ++i) {
      if (g.coordinateId == "CORD") PutFloat(c, float(g.coordinates[i]));
      else if (g.coordinateId == "DCOR") PutDouble(c, g.coordinates[i]);
      else if (g.coordinateId == "WCOR") {
        PutDouble(c, g.coordinates[i]);
        // This layout has four doubles per vertex, so a 1.0 follows each z.
        if (i % 3 == 2) PutDouble(c, 1.0);
      } else {
        std::uint8_t ten[10];
        DoubleToExtended(g.coordinates[i], ten);
        std::reverse(ten, ten + 10);  // the files hold them big-endian
        c.append(reinterpret_cast<const char*>(ten), 10);
      }
    }
    body += Chunk(g.coordinateId, c, extra(g.coordinateId));
  }
  if (!g.normals.empty()) {
    std::string n;
    for (float f : g.normals) PutFloat(n, f);
    body += Chunk("NVRT", n, extra("NVRT"));
  }
  if (!g.texture.empty()) {
    std::string t;
    for (float f : g.texture) PutFloat(t, f);
    body += Chunk("TVRT", t, extra("TVRT"));
  }
  if (!g.colours.empty()) {
    std::string c;
    for (std::uint32_t v : g.colours) Put32(c, v);
    body += Chunk(g.colourId, c, extra(g.colourId));
  }
  if (!g.polygons.empty()) {
    std::vector<ObjectPolygon> polygons;
    for (const auto& p : g.polygons) {
      ObjectPolygon polygon;
      polygon.indices = p;
      if (p.size() > 4) polygon.kind = kPolygonClosed;  // a facet holds four
      polygons.push_back(polygon);
    }
    // Indices past the coordinates are written as they are.
    Atlas::Strm_MemoryStream elem;
    // A group of four vertices passes 255 here, so a polygon that names vertex 9 still lies within
    // the count given to the encoder.
    EncodeElemChunk(elem, polygons, std::max<std::uint32_t>(std::uint32_t(g.coordinates.size() / 3), 255));
    body += Chunk("ELEM", StreamBytes(elem), extra("ELEM"));
  }
  return Form("GRUP", body);
}

}  // namespace

std::string SolutionBytes(const AuthoredSolution& s) {
  std::string body;
  if (s.withId) {
    std::string id;
    Put32(id, std::uint32_t(s.id));
    body += Chunk("RAID", id);
  }
  std::string rams;
  Put32(rams, 0);
  // Any titleLength from 0 up replaces the true length, so the byte can disagree with the text. At
  // -1 "Test solution" gives 13.
  rams.push_back(char(s.titleLength >= 0 ? s.titleLength : int(s.title.size())));
  std::string text = s.title;
  // The text area has a fixed size: shorter titles are filled with zeros and longer ones cut,
  // which makes the body 4 + 1 + 254 = 259 bytes.
  text.resize(254, '\0');
  rams += text;
  body += Chunk("RAMS", rams);
  for (const AuthoredGroup& g : s.groups) body += Group(g);
  return Form("3DFL", body);
}

AuthoredGroup Square(std::int32_t objectId) {
  AuthoredGroup g;
  char name[16];
  // Pads the id to ten digits, so 42 becomes 0000000042.
  std::snprintf(name, sizeof name, "%010d", objectId);
  g.name = name;
  g.coordinates = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  g.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  g.texture = {0, 0, 1, 0, 1, 1, 0, 1};
  g.colours = {0xFF800000u, 0xFF008000u, 0xFF000080u, 0xFF404040u};
  // Both triangles run the same way round and share the diagonal from vertex 1 to vertex 3.
  g.polygons = {{1, 2, 3}, {1, 3, 4}};
  return g;
}

}  // namespace radiosity_test
