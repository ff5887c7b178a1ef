#pragma once
// The group list of a frame: every group the command's view shows, as the
// records that tell the renderer which model to load (a FORM 'GRUP' of an
// object file, by byte offset and file) and how to dress it this frame.  The
// renderer's reading is its command loop's object list and the group
// override reader (ReadOverrideGroup).
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"

struct Element;
struct RenderPass;

// Pass kinds: 0 a camera view's image, 1 a light's or stage light's shadow,
// 2 a projector's image, 3 a mirror, 4 a cube face, 5 a 'GTMP' image.
enum GroupPassKind : std::int32_t {
  kPassImage = 0,
  kPassShadow = 1,
  kPassProjector = 2,
  kPassMirror = 3,
  kPassCubeFace = 4,
  kPassGlowSource = 5,
};

// The offset of the empty group inside the empty object file.
constexpr std::int32_t kEmptyGroupOffset = 12;

// The object file modelless groups refer to: FORM '3DFL' holding one empty
// FORM 'GRUP' at offset 12, in the program's temporary folder.  Written when
// missing (or not exactly these bytes), never deleted, so farm jobs rendered
// later still find it.
Atlas::FS_Locator EnsureEmptyObjectFile();

// `viewer` is the element the command looks through: the camera, the light
// or stage of a shadow view, the projector's camera.
void WriteGroupList(Atlas::Strm_Stream& stream, const Element* viewer, const std::vector<Element*>& elements,
                    std::uint32_t mapSwitches, std::int32_t frame, double time, std::int32_t passKind);
bool GroupIsRendered(const Element* group, const Element* viewer, std::int32_t passKind);
void WriteGroupRecord(Atlas::Strm_Stream& stream, const Element* group, const Element* viewer,
                      std::uint32_t mapSwitches, std::int32_t frame, double time, std::int32_t passKind);
// The groups below `group` (all levels) that the view renders, and how many
// of them are its children.
std::int32_t CountRenderedGroups(const Element* group, const Element* viewer, std::int32_t passKind,
                                 std::int32_t* children);
// Before a job: the reflection images of the groups the job renders suit
// their projections, else the job is cancelled after one alert naming them.
void CheckGroupReflectionImages(const std::vector<Element*>& elements, std::uint32_t mapSwitches);
// Starts a control file: forgets every cached reference and decides which
// groups are live.
void PrepareGroupsForJob(const std::vector<Element*>& elements);

