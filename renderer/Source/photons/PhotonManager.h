#pragma once
// The photon manager: the frame's one photon map with its table of photon
// lights, the photon pass that fills it, and the lookups that turn its
// photons into light at shading points.
#include <cstdint>

#include "renderer/Source/photons/PhotonMap.h"

struct CPoint;
struct GroupRec;
struct LightRec;
struct ShaderVarsRec;

// A group that photon lights bake into the database: its counts, the
// baked point count and FACE bytes of the first file loaded for it this
// frame (0 until then), and how many database lights light it.
struct CBInfo {
  GroupRec* group;
  std::uint32_t vertexCount, facetCount;
  std::uint32_t bakedPoints, faceBytes;
  std::int32_t maps;
};

class CPhotonManager : public PhotonMap {
 public:
  // Starts a frame: the map's Init, the bake settings' defaults, no error.
  void Init();
  // Ends the frame: the map's Finish and the database groups' table.
  void Finish();
  // The table of the frame's database groups, sorted by group; false
  // without memory.
  bool BuildBakeInfo();
  CBInfo* FindBakeInfo(const GroupRec* group);
  const TVector<CBInfo>& BakeInfo() const { return mBakeInfo; }
  // Reads a 'PHMP' sub-record of `length` bytes for the light and appends
  // its entry.  False after a failure it reported itself or for the caller
  // to report as out of memory (no report made, not aborting).
  bool ReadLight(LightRec* light, std::int32_t length);
  // Moves the baked entries to the front of the table, keeping their order.
  void SortBaked();
  // The manager's one out-of-memory report of a frame; always false.
  bool SetMemError(std::int64_t size);
  // The photon pass of the frame.
  bool StorePhotons();

  // Whether the light's photon data stands in at the point; *baked: its
  // photons are baked; *direct: its direct light is not in its photons.
  bool PhotonLight(const ShaderVarsRec* sample, const LightRec* light, bool* baked, bool* direct) const;
  // Fills the thread's lists of every unbaked light at the point; false when
  // no light reaches it.
  bool IrradRequest(const ShaderVarsRec* sample, std::uint32_t thread);
  // The light's photon irradiance at the point; false when there is none.
  bool IrradGet(const ShaderVarsRec* sample, const LightRec* light, float out[3], std::uint32_t thread);
  // The baker's two-sided estimate of the entry at one point.
  void Calc1Bake(std::uint32_t entry, const float position[3], const float normal[3], float frontBack[6],
                 std::uint32_t thread);
  // The baker's block estimate of the entry for the points linked from
  // `first`, from one gather at the first point.
  void CalcBakeMulti(std::uint32_t entry, CPoint* first, std::uint32_t thread);

  std::int32_t CheckBaking(GroupRec* group) const;
  std::int32_t NumDataLights(const GroupRec* group) const;
  std::int32_t AlwaysBaked(const LightRec* light) const;
  // Whether the light has an entry whose photons stand in for its direct
  // light: they store it, or the light has none.
  bool HoldsDirect(const LightRec* light) const;
  std::int32_t IsHiddenGroup(const GroupRec* group) const;

  std::int32_t PhotonMode() const { return mPhotonMode; }
  // The frame's photon mode from a 'PHMP' record's flags (the last record read wins).
  void TakeMode(std::int32_t flags) { mPhotonMode = (flags & kPhotonMode2) ? 2 : (flags & kPhotonMode3) ? 3 : 1; }
  std::int32_t BakedCount() const { return mBakedCount; }
  // Whether the entry is being baked through its light's bounced curve.
  bool BakesThroughCurve(const PhotonLightEntry& e) const {
    return mCustomisedEntry >= 0 && std::uint32_t(mCustomisedEntry) < mLights.Count() &&
           &mLights[std::uint32_t(mCustomisedEntry)] == &e;
  }
  bool ErrorReported() const { return mErrorReported != 0; }
  bool PhotonMapsUsed() const { return mPhotonMapsUsed; }
  float Saturation() const { return mSaturation; }
  void SetSaturation(float s) { mSaturation = s; }

  // Bake settings ('PHGR').
  float bakeStep = 10;
  std::int32_t edgeSubdivisionMax = 100;
  std::uint8_t showEdges = 0;
  float edgeColour[3] = {1, 0, 0};
  // "Light %d of %d": the second line of the pass's progress statuses.
  unsigned char progressName[64] = {0};

 private:
  bool EmitLight(std::uint32_t index);
  // The entry's file: the control file's table entry, or its temporary file.
  bool OpenEntryFile(PhotonLightEntry* entry, std::int32_t fileIndex);
  // Writes the photons stored after heap index s into the entry's file.
  bool WritePhotons(PhotonLightEntry* entry, std::uint32_t s);
  bool SetupRadii(std::uint32_t index);
  // Balance, reporting a failure short of an abort.
  bool BalanceAll();

  TVector<CBInfo> mBakeInfo;
  std::int32_t mErrorReported = 0;
  std::int32_t mBakedCount = 0;
  // The entry being baked through its light's bounced curve; -1 for none.
  std::int32_t mCustomisedEntry = -1;
  std::int32_t mPhotonMode = 1;
  bool mPhotonMapsUsed = false;
  float mSaturation = 1;  // 'DSAT'
};

extern CPhotonManager thePhotonManager;

// Whether the group's database photons are loaded (not just announced).
bool BakedDataLoaded(const GroupRec* group);

// Reads the light's 'PHMP' record of `length` bytes into the manager.
bool ReadLightPhotonMap(LightRec* light, std::int32_t length);

// Services of the photon-map files and baking, built with them.
struct PhotonLightEntry;
// Whether the entry's file fits the light and the scene (its count of
// photons read into the entry); nothing met during the check survives it.
// An incompatible named file is the error 'PHMP' -37 when the entry asks.
bool CheckFile(PhotonLightEntry* entry);
// Loads the entry's file after a successful check.
bool LoadFile(PhotonLightEntry* entry, bool last);
// Bakes the entry's photons into the database body of its file (a
// temporary file when it has none); the file is then loaded.
bool BakeDataBase(PhotonLightEntry* entry);
// Bakes the entry's photons into the vertex colours of the groups it lights:
// into its file when it has one, else added to the colours.
bool BakeVertices(PhotonLightEntry* entry);
// Marks the groups the baked lights light as holding baked light, their
// colours black and their vertex normals turned to the front.
bool PrepareVertexColors();
// The manager's table of database groups, before the photons are stored.
bool BuildBakeInfoTable();
// The database photons of the sample's facet: the baked light at the hit,
// interpolated in the small triangle of the facet's tree that holds it,
// added to the sample's ambient light.  `applyCurve`: the light's colour
// curve applies (it comes with the GI lights).
void AddBakedLight(ShaderVarsRec* sample, bool applyCurve);
// Checks the database body against the scene, writing what does not match
// to "Photon_Error.txt"; loads it into the groups' baked data.
bool CheckDataBase(PhotonLightEntry* entry, UFFileRec* file);
bool LoadDataBase(PhotonLightEntry* entry, UFFileRec* file, bool last);
// Points each of the group's facets at its words; false unless they describe
// the facets exactly (every corner below the baked point count).
bool AssignBakedFacetData(GroupRec* group, std::int32_t* words, std::int64_t count, std::uint32_t points);
// A file of the job's temporary folder for the light's photons.
UFFileRec* MakeTempPhotonFile(std::int32_t light);
