// The textured pass: texture coordinates computed on the fly from each of
// the drawer's projections.  A cubic projection picks a face per polygon
// and the spherical and cylindrical ones have a seam, so no vertex is shared
// between polygons: every polygon drawn gets vertices of its own first,
// then each projection gives them coordinates (splitting the polygons that
// cross its seam), and runs of like polygons go to the engine in one call.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/projection_params.h"
#include "animator/display/drawing/seam_splitter.h"

namespace {

// The interrupt is asked this seldom: an interrupted textured drawing
// starts over.
constexpr std::int32_t kTexturedCheckEvery = 16384;

constexpr std::uint32_t kFromTextureSource = 1u << 18;
constexpr std::uint32_t kFromSourceA = 1u << 19;

bool FromSourceA(const TextureProjection& p) { return (p.flags & kFromTextureSource) && (p.flags & kFromSourceA); }
bool FromSourceB(const TextureProjection& p) {
  return (p.flags & kFromTextureSource) && !(p.flags & kFromSourceA);
}

using FloatList = CVertexListVec<Fxyz>;

void AppendElement(const VertexList& from, std::int32_t k, FloatList* to) {
  double v[4];
  from.Get(k, v);
  const double xyz[3] = {float(v[0]), float(v[1]), float(v[2])};
  to->PushBack(xyz);
}

// Everything one textured drawing builds; freed on every way out.
struct TexturedScratch {
  FloatList positions, normals, sourceA, sourceB;
  VertexColorList colours;
  PolygonSet polygons;
  std::vector<ProjectionParams> params;
  std::vector<FloatList> coordinates;
  SeamSplitter splitter;
};

}  // namespace

bool GeometryDrawer::DrawTexturedPolygons(std::int32_t style) {
  (void)style;  // the shading was chosen by Draw; every textured style draws alike
  if (!vertices || !polygons) {
    resumeIndex = 0;
    return true;
  }
  const std::int32_t layers = ProjectionCount();
  bool useA = false, useB = false;
  for (const TextureProjection& p : projections) useA |= FromSourceA(p), useB |= FromSourceB(p);
  // A projection whose source is absent takes the drawn positions.
  useA = useA && textureSourceA;
  useB = useB && textureSourceB;

  auto scratch = std::make_unique<TexturedScratch>();
  TexturedScratch& s = *scratch;
  s.colours.encoding = 1;
  const bool withNormals = normals != nullptr;
  const bool withColours = colours != nullptr;

  // Expansion.
  std::vector<std::int32_t> numbers;
  for (std::int32_t p = 0; p < polygons->PolygonCount(); ++p) {
    const std::int32_t n = polygons->VertexCountOf(p);
    if (n < 1 || n > 4 || StrideSkips(p) || IsPolygonCulled(p)) continue;
    const std::int32_t* from = polygons->IndicesOf(p);
    numbers.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t k = from[i];
      numbers[std::size_t(i)] = s.positions.Count();
      AppendElement(*vertices, k, &s.positions);
      if (useA) AppendElement(*textureSourceA, k, &s.sourceA);
      if (useB) AppendElement(*textureSourceB, k, &s.sourceB);
      if (withNormals) AppendElement(*normals, k, &s.normals);
      if (withColours) s.colours.colours.push_back(colours->colours.at(std::size_t(k)));
    }
    s.polygons.Add(numbers, polygons->colours[std::size_t(p)], polygons->attributes[std::size_t(p)],
                   polygons->normals[std::size_t(p)]);
  }

  // Coordinates, projection by projection.
  s.params.resize(std::size_t(layers));
  s.coordinates.resize(std::size_t(layers));
  auto sourceOf = [&](std::int32_t j) -> FloatList& {
    const TextureProjection& p = projections[std::size_t(j)];
    if (useA && FromSourceA(p)) return s.sourceA;
    if (useB && FromSourceB(p)) return s.sourceB;
    return s.positions;
  };
  for (std::int32_t j = 0; j < layers; ++j) {
    const TextureProjection& projection = projections[std::size_t(j)];
    ProjectionParams& params = s.params[std::size_t(j)];
    params.Set(projection);
    FloatList& source = sourceOf(j);
    FloatList& uvs = s.coordinates[std::size_t(j)];
    uvs.Resize(s.positions.Count());
    const bool seams = projection.kind == 2 || projection.kind == 3;
    const std::int32_t existing = s.polygons.PolygonCount();
    for (std::int32_t u = 0; u < existing; ++u) {
      if (u % kTexturedCheckEvery == 0 && Interrupted()) return false;
      if (s.polygons.attributes[std::size_t(u)] & kPolygonHidden) continue;
      PolygonView polygon;
      s.polygons.GetPolygon(u, &polygon);
      if (!seams || !s.splitter.Split(polygon, source, params, &uvs)) {
        ComputeProjectionCoordinates(projection, polygon, source, params, &uvs);
        continue;
      }
      const std::int32_t firstPiece = s.polygons.PolygonCount();
      const PolygonView split = polygon;
      s.splitter.EmitPolygons(&s.polygons, split, s.positions.Count());
      // The set may have moved its storage: the split polygon is hidden by
      // its number.
      s.polygons.SetFlagBit(u, 2);
      s.splitter.InterpolateList(&s.positions, false);
      if (useA) s.splitter.InterpolateList(&s.sourceA, false);
      if (useB) s.splitter.InterpolateList(&s.sourceB, false);
      if (withNormals) s.splitter.InterpolateList(&s.normals, true);
      if (withColours) s.splitter.InterpolateColours(&s.colours);
      // The pieces' coordinates for this projection came with the split;
      // the earlier projections give theirs now, the later ones meet the
      // pieces as polygons of their own.
      for (std::int32_t piece = firstPiece; piece < s.polygons.PolygonCount(); ++piece) {
        PolygonView view;
        s.polygons.GetPolygon(piece, &view);
        for (std::int32_t earlier = 0; earlier < j; ++earlier)
          ComputeProjectionCoordinates(projections[std::size_t(earlier)], view, sourceOf(earlier),
                                       s.params[std::size_t(earlier)], &s.coordinates[std::size_t(earlier)]);
      }
    }
  }

  // Drawing.
  const std::int32_t count = s.positions.Count();
  engine->ResetArrays();
  engine->SetVertexArrayC(count, static_cast<const float*>(s.positions.Data()));
  if (!withNormals) {
    s.polygons.ComputeNormals(s.positions, nullptr);
    s.normals.Resize(count);
    for (std::int32_t p = 0; p < s.polygons.PolygonCount(); ++p) {
      const Fxyz& normal = s.polygons.normals[std::size_t(p)];
      const float n[3] = {normal.x, normal.y, normal.z};
      for (std::int32_t i = 0; i < s.polygons.VertexCountOf(p); ++i)
        s.normals.SetFloats(s.polygons.IndicesOf(p)[i], n);
    }
  }
  engine->SetNormalArrayC(s.normals.Count(), static_cast<const float*>(s.normals.Data()));
  for (std::int32_t j = 0; j < layers; ++j) {
    FloatList& uvs = s.coordinates[std::size_t(j)];
    engine->SetTexCoordArrayC(j, uvs.Count(), static_cast<const float*>(uvs.Data()));
  }
  if (withColours) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.colours.colours.data());
    engine->SetColorArray(std::int32_t(s.colours.colours.size()), s.colours.colours.empty() ? nullptr : bytes);
  }
  const bool polygonColours = perPolygonColours && !withColours;
  std::vector<std::pair<std::int32_t, std::int32_t>> runs;
  PolygonSetBuildRuns(s.polygons, &runs, polygonColours, kPolygonHidden);
  std::vector<std::uint32_t> indices;
  for (const auto& [first, end] : runs) {
    if (polygonColours) {
      const auto& c = s.polygons.colours[std::size_t(first)];
      Engine3D::Fcolor colour;
      colour.Set(c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f, 1.0f);
      engine->SetColor(colour);
    }
    indices.clear();
    for (std::int32_t p = first; p < end; ++p)
      for (std::int32_t i = 0; i < s.polygons.VertexCountOf(p); ++i)
        indices.push_back(std::uint32_t(s.polygons.IndicesOf(p)[i]));
    engine->DrawArrayPrimitives(s.polygons.VertexCountOf(first), end - first, indices.data());
  }
  engine->EndArrays(layers);
  resumeIndex = 0;
  return true;
}
