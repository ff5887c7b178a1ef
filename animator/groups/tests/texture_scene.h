#pragma once
// A scene for the group texture tests: groups with a quad or a sphere for a
// mesh, cameras, and texture maps whose images are PNG files of four
// upright colour bands (red, green, blue, white from left to right).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/records/camera_record.h"
#include "animator/groups/tests/group_scene.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/media/vid_engines.h"
#include "animator/scene/element_access.h"
#include "animator/scene/map_record.h"
#include "base/object_list.h"
#include "base/tests/scratch_folder.h"
#include "framework/headless/headless_window_system.h"
#include "framework/image_codec/png_file.h"
#include "framework/window_system.h"

namespace texture_test {

// Blue, green, red, alpha bytes of the four bands.
inline constexpr std::uint8_t kBands[4][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255},
                                               {255, 255, 255, 255}};

class TextureScene {
 public:
  TextureScene() {
    // Images are read into buffers of the window system's kind.
    if (!FWHasWindowSystem()) {
      FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
      ownsWindowSystem_ = true;
    }
    StartGroupScene();
    Element_RegisterKind(kKindCamera);
    Element_SetKindRoutines(kKindCamera, &Camera_KindRoutines());
    VideoImage::Vid_RegisterEngines();
  }
  ~TextureScene() {
    for (Element* e : owners_) Element_SetTextureMaps(e, MapRecordListFree(Element_GetTextureMaps(e)));
    for (GroupElement* g : made_) g->mesh = nullptr;
    groups.Clear();
    if (ownsWindowSystem_) FWSetWindowSystem(nullptr);
  }

  // The band image, `width` texels wide and 8 high, written once.
  std::string BandImage(int width = 64) {
    const std::string path = folder.Path("bands" + std::to_string(width) + ".png");
    if (!folder.Exists("bands" + std::to_string(width) + ".png")) {
      std::vector<std::uint8_t> pixels(std::size_t(width) * 8 * 4);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < 4; ++c) pixels[(std::size_t(y) * width + x) * 4 + c] = kBands[x * 4 / width][c];
      std::string error;
      EXPECT_TRUE(FWWritePngBGRA(path, pixels.data(), width, 8, width * 4, error)) << error;
    }
    return path;
  }

  // A visible group textured when 'dtxe' is set, with no mesh yet.
  GroupElement* Group() {
    GroupElement* g = groups.Add();
    Element_SetVisible(g, true);
    g->extraChannels = 1;
    made_.push_back(g);
    return g;
  }

  // The quad [-1, 1]^2 at z = 0, wound so that it faces +z.
  GroupElement* Quad() {
    GroupElement* g = Group();
    auto& mesh = meshes.emplace_back(std::make_unique<GroupDisplayMesh>());
    mesh->vertices = std::make_unique<CVertexListVec<Fxyz>>();
    for (const auto& p : {std::array<double, 3>{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}})
      mesh->vertices->PushBack(p.data());
    mesh->faceSet = std::make_unique<PolygonSet>();
    PolygonSetAddPolygonWithNormal(mesh->faceSet.get(), 0, 1, 2, 3, *mesh->vertices);
    g->mesh = mesh.get();
    return g;
  }

  // A unit sphere of `rings` bands and `segments` sectors, sector edges half
  // a sector off the seam behind it (+z), triangle fans round the poles.
  GroupElement* Sphere(int rings, int segments) {
    GroupElement* g = Group();
    auto& mesh = meshes.emplace_back(std::make_unique<GroupDisplayMesh>());
    auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
    const double pi = std::numbers::pi;
    auto add = [&](double x, double y, double z) {
      const double p[3] = {x, y, z};
      vertices->PushBack(p);
      return vertices->Count() - 1;
    };
    const std::int32_t south = add(0, -1, 0);
    for (int r = 1; r < rings; ++r) {
      const double lat = -pi / 2 + pi * r / rings;
      for (int s = 0; s < segments; ++s) {
        const double lon = 2 * pi * (s + 0.5) / segments;
        add(std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon));
      }
    }
    const std::int32_t north = add(0, 1, 0);
    auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    auto faces = std::make_unique<PolygonSet>();
    for (int s = 0; s < segments; ++s) {
      PolygonSetAddPolygonWithNormal(faces.get(), south, at(1, s), at(1, s + 1), -1, *vertices);
      for (int r = 1; r + 1 < rings; ++r)
        PolygonSetAddPolygonWithNormal(faces.get(), at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1),
                                       *vertices);
      PolygonSetAddPolygonWithNormal(faces.get(), north, at(rings - 1, s + 1), at(rings - 1, s), -1, *vertices);
    }
    mesh->vertices = std::move(vertices);
    mesh->faceSet = std::move(faces);
    g->mesh = mesh.get();
    return g;
  }

  // A texture map (type 5) of the element with the projection code, sized
  // 2 x 2 x 2 about the origin (a sphere all round, a cylinder once round
  // and 2 high), showing the band image.
  MapRecord* Map(Element* owner, std::int16_t projection, int width = 64) {
    MapRecord* map = MapRecordCreate(owner, 1, projection, 5, 1, nullptr);
    double* sizes = map->params.doubles;
    if (projection == 3)
      sizes[0] = 1, sizes[1] = 360, sizes[2] = 180, sizes[3] = 0;
    else if (projection == 2)
      sizes[0] = 1, sizes[1] = 360, sizes[2] = 1, sizes[3] = 2;
    else
      sizes[0] = sizes[1] = sizes[2] = 2;
    Atlas::FS_Locator file(BandImage(width).c_str());
    file.SetKind(Atlas::MakeFourCC("PNGf"));
    map->imageFile.SetSource(file, false);
    Element_SetTextureMaps(owner, Atlas::ListAppend(Element_GetTextureMaps(owner), map));
    if (std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
    return map;
  }

  // A shown camera; projecting in the views sets its option bit 5, onto
  // every element.
  Element* Camera(bool projects) {
    Element* c = Element_Create(kKindCamera);
    Element_AddToScene(c);
    c->flagWord |= 1u << kFlagActive;
    Element_SetVisible(c, true);
    CameraElement* record = Camera_Record(c);
    if (projects) record->cameraFlags |= 1u << 5;
    record->mapTargetMode = 1;
    return c;
  }

  ScratchFolder folder;
  SceneGroups groups;
  std::vector<std::unique_ptr<GroupDisplayMesh>> meshes;

 private:
  std::vector<Element*> owners_;
  std::vector<GroupElement*> made_;
  bool ownsWindowSystem_ = false;
};

}  // namespace texture_test
