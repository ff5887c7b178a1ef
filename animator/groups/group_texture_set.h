#pragma once
// Group textures in the shaded views (modes 7 to 9): for one drawing pass,
// which texture maps show on each group (its own and those that projecting
// cameras cast on it), their images uploaded into the display engine and
// bound to the geometry drawer's projections.  Textures of a group's own
// maps stay in the engine across passes until a pass finds them hidden;
// the cameras' maps are released when the pass's set goes.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "animator/views/group_texture_set_services.h"
#include "base/fw_rect.h"

struct Element;
struct MapRecord;
struct ProjectionParams;
struct VertexColorList;
struct VertexList;
class GeometryDrawer;
namespace Engine3D {
class TriD_Engine;
}

class GroupTextures final : public GroupTextureSet {
 public:
  // frame: the frame drawn, counted from 0.  With releaseCameraMaps false
  // the set leaves the cameras' textures in the engine when it goes (a set
  // that only prepares a frame another set draws).
  GroupTextures(Engine3D::TriD_Engine* engine, std::int32_t frame, bool releaseCameraMaps = true);
  ~GroupTextures() override;
  GroupTextures(const GroupTextures&) = delete;
  GroupTextures& operator=(const GroupTextures&) = delete;

  // Uploads the group's textures.
  void RegisterGroup(Element* group) override { Upload(group); }
  bool DrawGroup(Element* group, GeometryDrawer& drawer, std::int32_t mode) override;

  // The maps to show on the group, built on first request and kept for the
  // pass under the group's material source; null for a group without one.
  const std::vector<MapRecord*>* MapsFor(Element* group);
  void Upload(Element* group);
  bool DrawPlain(Element* group, GeometryDrawer& drawer, std::int32_t mode);
  void BindMap(Element* group, MapRecord* map, GeometryDrawer& drawer, std::int32_t mode);

  bool useDisplayLists = false;  // the drawer's display-list key becomes the group's id
  bool texturesOff = false;      // groups are drawn without textures

 private:
  struct Projector {
    Element* camera;
    std::vector<MapRecord*> maps;
  };
  bool IsCameraMap(const MapRecord* map) const;

  std::map<Element*, std::vector<MapRecord*>> perGroup_;
  std::vector<Projector> projectors_;
  std::set<MapRecord*> cameraTextures_;  // projector maps uploaded in this pass
  Engine3D::TriD_Engine* engine_;
  std::int32_t frame_;
  bool releaseCameraMaps_;
};

// Whether the map shows on the group at the frame: not a shader map on a
// group whose 'drad' byte is clear, not a map switched off (flag bit 0),
// and only from the map's start frame on.
bool MapTextureVisible(const MapRecord* map, const Element* group, std::int32_t frame);
// The rectangles the map's image is read with: (0, 0, 127, 127) for a
// shader map (projection code 1000), else the crop rectangle.
void MapTextureRects(const MapRecord* map, FWRect* first, FWRect* second);
void MapGetCropRect(const MapRecord* map, FWRect* out);
// Reads the map's image for the frame into its texture when its location
// changed, and uploads the texture when the engine lacks it; true when the
// texture holds an image.
bool MapTexturePrepare(MapRecord* map, Engine3D::TriD_Engine* engine, std::int32_t frame);

// The projection kind (ProjectionParams) of a map's projection code: 1
// flat; 2 cylindrical; 3, 7, 8 spherical; 4, 9, 1001 cubic; 6 camera; a
// shader map spherical or cubic by its shader; 0 for any other code.
std::int32_t MapProjectionKind(const MapRecord& map);
// The map's projection onto the element (model space into the map's own)
// with the parameters of its kind: a flat or cubic map spans its sizes
// once; a cylinder its angle round and its height along; a sphere its
// longitude and latitude spans, shifted by its latitude shift; a camera's
// map projects through the camera's view, lens and aspect (or its own eye,
// target, roll, scale and aspect without a camera), from the element's
// locked matrix when the camera's maps are locked onto it.
void MapRecordPlacement(const Element* element, MapRecord& map, ProjectionParams* out);
// The map's texture-coordinate flags word for the element (bit 1: placed
// by the world, bit 9: by the second coordinate set).  A camera's map
// locked onto the element maps it by its own coordinates: bit 1 cleared,
// bit 9 set.
std::uint32_t MapRecordUVFlags(const MapRecord* map, const Element* element);
// The group's coordinate list the map places itself by, or null.
VertexList* Group_MapUVList(const Element* group, const MapRecord* map);

// The group being painted with the strength palette's current map: one
// colour per vertex into `colours` (the map's colour, or white for a map
// of none, times the vertex's strength), the map's colour as the paint and
// the outline while presses paint.  False for any other group.
bool StrengthPaintColours(const Element* group, VertexColorList* colours, StrengthPaint* out);

// Puts the group texture sets into the views' two slots; null puts them back
// to nothing.
void GroupTextures_Install(bool install = true);
// Lets go of the frame's prepared set, which names the project's elements
// and maps (a new project, the end of the program).
void GroupTextures_Forget();
