#pragma once
// Photon-map files (".phm"): a light header describing the light and the
// photon settings the file was made with, then one body: the photons, or the
// baked colours of the lit groups' vertices.  Big-endian throughout, through
// the renderer's buffered streams; positions and directions in world space.
#include <cstdint>

#include "renderer/services/math/Matrix.h"

struct PhotonLightEntry;
struct PhotonRec;
struct UFFileRec;

// The header as a record.  Fields a file does not carry stay 0.
struct CLightHeader {
  std::int32_t kind = 0;  // 0 point, 1 parallel, 2 spot, 3 area
  double matrix[16] = {};
  std::int32_t photonCount = 0;
  std::int32_t photonFlags = 0;
  std::int32_t bounces = 0;
  float energyBias = 0;
  float areaSize[2] = {0, 0};
  float areaFalloff[2] = {0, 0};
  float coneCos[2] = {0, 0};
  float softRadius = 0;
  float bakeStep = 0;
  // The animation program keeps its bake settings' segments count in this
  // word of 'BAKE' (its database options show it as "Edge Subdivision Max").
  std::int32_t edgeSubdivisionMax = 0;
  float radius[2] = {0, 0};
  float sizeU = 0, sizeV = 0;
};

// The photon flags a file keeps.
constexpr std::int32_t kFilePhotonFlags = 0x20 | 0x40 | 0x80 | 0x400 | 0x800;

// The header of the entry's light as the frame sees it.
CLightHeader MakeLightHeader(const PhotonLightEntry& entry);
// Writes a header; no test of the abort flag.
void WriteHeader(UFFileRec* file, const CLightHeader& header);
// Reads a header; false for a tag other than "LGHT", an unknown sub-record
// tag, or a read past the end.
bool ReadLightHeader(UFFileRec* file, CLightHeader* header);
// Whether a file's header fits the current one.
bool Compatible(const CLightHeader& file, const CLightHeader& now);

// The direction bits of a photon word turned by the upper-left 3 x 3 of a matrix
// (row vector times matrix); the low 16 bits stay.  An identity keeps the
// word as it is.
std::uint32_t TurnDirectionWord(std::uint32_t word, const Matrix4& m);

// The entry's file: its header, the photon list's head, one photon.  False
// once the render is aborting.
bool WriteLightHeader(PhotonLightEntry* entry);
bool WritePhotonHeader(PhotonLightEntry* entry, std::uint32_t count);
bool Write1Photon(PhotonLightEntry* entry, const PhotonRec* photon);
