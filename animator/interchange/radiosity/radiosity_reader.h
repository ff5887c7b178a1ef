#pragma once
// The read-back of the solver's solution: a FACT file with one group form per
// solved object, read in small steps at idle time into RadiositySolution
// records that are swapped in whole when the last one is read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/radiosity_settings.h"
#include "base/files/fs_actions.h"

namespace Atlas {
class Strm_Stream;
class Strm_FileStream;
}  // namespace Atlas

// Where one chunk of a group form lies in the solution file; size 0: absent.
struct GroupDisplayMesh;

struct RadiosityChunkPlace {
  std::uint32_t id = 0;
  std::uint64_t position = 0;
  std::uint32_t size = 0;
};

enum RadiosityChunkEntry : int { kRadCoordinates, kRadPolygons, kRadNormals, kRadColours, kRadTexture, kRadEntries };

// What one solved group is drawn with.  Colours are red, green, blue, alpha
// in 0-1; own geometry only when the solver tessellated the object.
struct RadiositySolution {
  Element* element = nullptr;
  std::int32_t ownGeometry = 0;
  RadiosityChunkPlace chunks[kRadEntries];
  std::uint64_t position = 0;  // the group form's header
  std::uint64_t renderPosition = 0;  // its form in the render copy; 0: none
  bool packedColours = false;  // 'RVRT'
  std::vector<float> colours;
  std::vector<double> vertices;  // x, y, z per vertex
  std::vector<float> normals;
  std::vector<float> texture;     // u, v per vertex
  std::vector<std::vector<std::int32_t>> polygons;
  bool applied = false;
  // The mesh drawn for the group, made on first use; never in the list of
  // display meshes (no purge frees it).
  std::shared_ptr<GroupDisplayMesh> mesh;
};

inline constexpr std::int32_t kReaderIdle = -2, kReaderWaiting = -1, kReaderParse = 0;

struct RadiosityReader {
  std::vector<std::unique_ptr<RadiositySolution>> solutions;  // in use
  std::vector<std::unique_ptr<RadiositySolution>> pending;
  std::size_t current = 0;
  std::int32_t state = kReaderIdle;
  std::int32_t count = 0;
  std::unique_ptr<Atlas::Strm_FileStream> stream;
  std::int32_t step = 0;
  // The file as it was parsed: a rewrite in between drops the pending list.
  Atlas::FS_FileStamp stamp;
  std::string lastError;  // why the file could not be parsed
  Atlas::FS_Locator renderCopy;  // the groups as the renderer reads them
  RadiosityReader();
  ~RadiosityReader();
};

// The record's reader, made on first use.
RadiosityReader& RadiosityReaderOf(RadiositySettings* settings);
std::int32_t RadiosityReaderState(const RadiositySettings* settings);

const RadiositySolution* RadiosityFindSolution(const RadiositySettings* settings, const Element* element);
void RadiosityFreeSolution(RadiositySettings* settings, const Element* element);

// The file's solution id, or the stored one without a file or 'RAID'.
std::int32_t RadiosityReadSolutionId(const RadiositySettings* settings);
void RadiosityReadStep(RadiositySettings* settings);
// Reads to the end with progress and cancel.  Cancel stops silently; any
// other failure shows one stop alert.  The reader keeps its state.
void RadiosityLoadSolution(RadiositySettings* settings);
void RadiosityIdleReload(RadiositySettings* settings);
void RadiosityReloadAfterProjectRead(RadiositySettings* settings);
bool RadiosityNewSolutionAvailable(const RadiositySettings* settings);
bool RadiosityRefreshSolutionId(RadiositySettings* settings);
void RadiosityCloseOutput(RadiositySettings* settings, bool waitForNewId);

// The solved mesh: the solver's geometry with its colours, or, keeping the
// group's own geometry, a copy of the group's mesh with the solved colours.
GroupDisplayMesh* RadiositySolutionGetMesh(RadiositySolution& solution, const GroupDisplayMesh* own);
// The mesh the views draw for a group: the solved one while the settings
// are on, the group is exported and has a solution; else null (its own).
GroupDisplayMesh* RadiosityDisplayMesh(RadiositySettings* settings, const Element* group, const GroupDisplayMesh* own);
