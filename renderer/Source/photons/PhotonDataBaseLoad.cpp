// The database body of a photon-map file: its check against the scene (with
// "Photon_Error.txt" saying what does not match) and its loading into the
// groups' baked data.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "base/byte_order.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/photons/PhotonBakedTree.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/math/ValueHelpers.h"
#include "renderer/services/text/PString.h"

namespace {

using Atlas::MakeFourCC;

// Group records carry no name yet: no "Frame" line.
std::string GroupName(const GroupRec*) { return std::string(); }

// Day and month names come from the tables, so the text does not follow the locale. tm_year counts
// from 1900.
std::string LocalDate() {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[32];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return text;
}

// Writes the mismatch into "Photon_Error.txt" of the renderer folder; false.
bool Mismatch(const GroupRec* g, const std::string& what) {
  Atlas::FS_Locator folder;
  Atlas::FS_RendererFolder(folder);
  const std::string path = folder.PathString(true);
  if (path.empty()) return false;
  UFFileRec* file = nullptr;
  UFGetExactPathFile((path + "Photon_Error.txt").c_str(), &file);  // false for a file not made yet
  if (!file) return false;
  // The check runs quiet and restores the abort flag: a failed write leaves no trace but the missing file.
  if (CreateOutFile(file, MakeFourCC("TWAR"), MakeFourCC("TEXT"))) {
    std::string text = "Error loading photon map " + LocalDate() + "\n\n";
    const std::string name = GroupName(g);
    if (!name.empty()) text += "Frame " + std::to_string(gRenderScene.camera.frameNumber) + ", Group: " + name + "\n";
    text += what;
    WriteBlock(file, text.data(), text.size());
    CloseOutFile(file);
  }
  UFReleaseFile(file);
  return false;
}

// The format must hold at most two %lld conversions, which is why both values are cast to long
// long. Text beyond 159 characters is cut off.
std::string Format(const char* format, std::int64_t a, std::int64_t b) {
  char text[160];
  std::snprintf(text, sizeof text, format, static_cast<long long>(a), static_cast<long long>(b));
  return text;
}

// Bytes between the read position and the end of the file; sizes read from the file are held
// against this before anything is skipped or read by them.
std::int64_t Remaining(UFFileRec* f) { return GetInFileSize(f) - GetInFilePos(f); }

// Whether the words describe the group's facets exactly; fills each facet's
// first word into `starts` when given.  False when the work space cannot be had.
bool FacetWordsHold(GroupRec* g, const std::int32_t* words, std::int64_t count, std::uint32_t points,
                    std::int64_t* starts) {
  const std::uint32_t n = g->facetCount;
  if (n == 0) return count == 0;
  if (!FacetIndexReady(g)) return false;
  auto* corners = static_cast<std::uint8_t*>(AllocateMemoryBlock(n));
  // A caller that only wants the verdict passes no `starts`, but CheckBakedFacetWords writes them
  // regardless, so scratch space stands in and is released below.
  std::int64_t* own = starts ? nullptr
                             : static_cast<std::int64_t*>(AllocateMemoryBlock(std::uint64_t(n) * sizeof(std::int64_t)));
  bool ok = corners && (starts || own);
  if (ok) {
    for (std::uint32_t i = 0; i < n; ++i)
      corners[i] = static_cast<std::uint8_t>(FacetVertexCount(GetFacetIndex(g, i)));
    ok = CheckBakedFacetWords(corners, n, words, count, points, starts ? starts : own);
  }
  if (corners) ReleaseMemoryBlock(corners);
  if (own) ReleaseMemoryBlock(own);
  return ok;
}

// The check reads the facet words as the load will, so that damaged words
// make the light bake again instead of failing the frame at loading.
bool CheckFacetWords(GroupRec* g, UFFileRec* f, std::int64_t T, std::uint32_t points) {
  // The caller has already made sure that T is a non-negative multiple of 4 and lies within the
  // file. At least 4 bytes are requested so that T = 0 does not become a request for an empty
  // block.
  auto* words = static_cast<std::int32_t*>(AllocateMemoryBlock(std::uint64_t(std::max<std::int64_t>(T, 4))));
  if (!words) return false;
  for (std::int64_t k = 0; k < T / 4; ++k) words[k] = ReadLong(f);
  const bool ok = !UEAborted() && FacetWordsHold(g, words, T / 4, points, nullptr);
  ReleaseMemoryBlock(words);
  return ok;
}

}  // namespace

// Walks the scene's groups in list order and expects one GRUP record for each group the light does
// not exclude, in that same order. Differences from the scene or from another light's bake are
// reported through Mismatch, while malformed sizes and failed reads just return false. On success
// the read position is back where it began, ready for loading, and photonsInFile holds the number
// of stored colours.
bool CheckDataBase(PhotonLightEntry* e, UFFileRec* f) {
  CPhotonManager& m = thePhotonManager;
  const std::int64_t start = GetInFilePos(f);
  std::int64_t colours = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g && !UEAborted(); g = g->next) {
    if (GroupExcluded(g, e->light)) continue;
    const CBInfo* C = m.FindBakeInfo(g);
    if (!C) return false;
    if (ReadUnsignedLong(f) != MakeFourCC("GRUP")) return Mismatch(g, "The group was not stored in the map file\n");
    const std::int64_t size = ReadLong(f);
    const std::int64_t after = GetInFilePos(f);
    const std::int64_t V = ReadLong(f), F = ReadLong(f), D = ReadLong(f);
    if (UEAborted()) return false;
    if (V != C->vertexCount)
      return Mismatch(g, Format("Vertices count mismatch: stored in map = %lld, actual = %lld\n", V, C->vertexCount));
    if (F != C->facetCount)
      return Mismatch(g, Format("Facets count mismatch: stored in map = %lld, actual = %lld\n", F, C->facetCount));
    if (ReadUnsignedLong(f) != MakeFourCC("VERT")) return Mismatch(g, "Vertices were not stored in the map file\n");
    const std::int64_t L = ReadLong(f);
    if (UEAborted() || L < 0 || L % 8 != 0 || L > Remaining(f)) return false;
    // A nonzero bakedPoints means that another light has already filled this group. Lights share
    // one set of points and facet words per group, so this file must have the same sizes.
    if (C->bakedPoints != 0 && L != 8 * std::int64_t(C->bakedPoints))
      return Mismatch(g, Format("Different count of points is stored: this file %lld (but %lld in other file)\n", L / 8,
                                C->bakedPoints));
    // Each point has a front and a back colour of 4 bytes, so 10 points give L = 80 and 20
    // colours.
    colours += L / 4;
    SkipBytes(f, L);
    if (ReadUnsignedLong(f) != MakeFourCC("FACE")) return Mismatch(g, "Facets were not stored in the map file\n");
    const std::int64_t T = ReadLong(f);
    if (UEAborted()) return false;
    if (D != L + T) return Mismatch(g, Format("Summary size mismatch: stored %lld (but should be %lld)\n", L + T, D));
    if (C->bakedPoints != 0 && T != C->faceBytes)
      return Mismatch(g, Format("Facets size mismatch: stored %lld (but %lld in other file)\n", T, C->faceBytes));
    // The 28 bytes are V, F and D (12) plus tag and size of VERT (8) and of FACE (8). With L = 80
    // and T = 40, D is 120 and the record size 148.
    if (T < 0 || T % 4 != 0 || size != 28 + L + T || after + size > GetInFileSize(f)) return false;
    if (!CheckFacetWords(g, f, T, static_cast<std::uint32_t>(L / 8))) return false;
    SetInFilePos(f, after + size);
  }
  // photonsInFile is a 32-bit signed count, so a larger total is refused instead of being cut.
  if (colours > INT32_MAX || UEAborted()) return false;
  e->photonsInFile = static_cast<std::int32_t>(colours);
  SetInFilePos(f, start);
  return !UEAborted();
}

bool AssignBakedFacetData(GroupRec* g, std::int32_t* words, std::int64_t count, std::uint32_t points) {
  const std::uint32_t n = g->facetCount;
  if (n == 0) return count == 0;
  // An offset of 0 means the facets have no slot for the pointer; otherwise the whole pointer has
  // to fit inside the facet record.
  if (g->facetPhotonOffset == 0 || g->facetPhotonOffset + sizeof(void*) > g->facetSize) return false;
  auto* starts = static_cast<std::int64_t*>(AllocateMemoryBlock(std::uint64_t(n) * sizeof(std::int64_t)));
  const bool ok = starts && FacetWordsHold(g, words, count, points, starts);
  if (ok)
    for (std::uint32_t i = 0; i < n; ++i) {
      // Facets point straight into `words`, so that buffer must live as long as the facets use it.
      // Pointers are written only after the whole block has passed the check, so a failure leaves
      // every facet as it was. memcpy is used because the slot need not be aligned for a pointer.
      std::int32_t* at = words + starts[i];
      std::memcpy(reinterpret_cast<unsigned char*>(GetFacetIndex(g, i)) + g->facetPhotonOffset, &at, sizeof at);
    }
  if (starts) ReleaseMemoryBlock(starts);
  return ok;
}

// The first light to reach a group allocates one block, L bytes of colours followed by T bytes of
// facet words, and hands it to the group. Later lights add their colours into that block and skip
// their own words. The records are read in the order CheckDataBase walks them, with the sizes
// tested again.
bool LoadDataBase(PhotonLightEntry* e, UFFileRec* f, bool) {
  CPhotonManager& m = thePhotonManager;
  StatusSetup(PS("Loading database"), m.progressName, 0, e->photonsInFile, 0, 1, 0);
  // The total is the colour count CheckDataBase stored, the same unit that `done` counts below.
  const std::uint64_t total = static_cast<std::uint64_t>(std::max(e->photonsInFile, 0));
  ProgressCounter progress{total, 0, total, 0};
  const float intensity = e->light->intensity;
  std::uint64_t done = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g && !UEAborted(); g = g->next) {
    const std::string name = GroupName(g).substr(0, 31);
    // A length byte comes first and then the characters, which is why the name is cut to 31.
    e->groupName[0] = static_cast<unsigned char>(name.size());
    std::memcpy(e->groupName + 1, name.data(), name.size());
    if (GroupExcluded(g, e->light)) continue;
    CBInfo* C = m.FindBakeInfo(g);
    if (!C || ReadUnsignedLong(f) != MakeFourCC("GRUP")) return false;
    const bool first = C->bakedPoints == 0;
    ReadLong(f);
    const std::int64_t V = ReadLong(f), F = ReadLong(f), D = ReadLong(f);
    if (V != C->vertexCount || F != C->facetCount || ReadUnsignedLong(f) != MakeFourCC("VERT")) return false;
    const std::int64_t L = ReadLong(f);
    if (UEAborted() || L < 0 || L % 8 != 0 || L + 8 > Remaining(f)) return false;
    // The sizes are checked against each other and the file before anything is allocated.
    unsigned char faceHead[8];
    // Reads the FACE tag and size from beyond the colours while the read position stays at the
    // first colour, so D can be verified before it is used as an allocation size. The bytes arrive
    // raw and are decoded as big-endian by hand.
    ExtractBlock(f, faceHead, sizeof faceHead, GetInFilePos(f) + L);
    const std::int64_t T = static_cast<std::int32_t>(Atlas::LoadBE32(faceHead + 4));
    if (UEAborted() || Atlas::LoadBE32(faceHead) != MakeFourCC("FACE") || T < 0 || T % 4 != 0 || D != L + T ||
        L + 8 + T > Remaining(f))
      return false;
    // Colours are added in place and the words are kept from the first light, so a different size
    // would run past or misread the shared block.
    if (!first && (L != 8 * std::int64_t(C->bakedPoints) || T != C->faceBytes)) return false;
    unsigned char* data = first ? static_cast<unsigned char*>(AllocateMemoryBlock(std::uint64_t(std::max<std::int64_t>(D, 4))))
                                : static_cast<unsigned char*>(g->bakedData);
    if (!data) return m.SetMemError(D);
    // Only a block allocated in this round is released; for later lights it belongs to the group,
    // whose facets point into it.
    auto failed = [&]() {
      if (first) ReleaseMemoryBlock(data);
      return false;
    };
    for (std::int64_t k = 0; k < L / 4; ++k) {
      unsigned char b[4];
      ReadBlock(f, b, 4);
      float c[3];
      UnpackRGB(b, &c[0], &c[1], &c[2]);
      // The stored colours are scaled by the light's present intensity, a value Compatible does
      // not compare.
      for (float& x : c) x *= intensity;
      if (!first) {
        float had[3];
        UnpackRGB(data + 4 * k, &had[0], &had[1], &had[2]);
        for (int a = 0; a < 3; ++a) c[a] += had[a];
      }
      PackRGB(data + 4 * k, c[0], c[1], c[2]);
      if (++done % 100000 == 0) {
        progress.current += 100000;
        if (!ProgressTick(&progress)) return failed();
      }
    }
    // Steps over the FACE tag and size that were read ahead above.
    SkipBytes(f, 8);
    if (UEAborted()) return failed();
    if (!first) {
      SkipBytes(f, T);
      continue;
    }
    // L is a multiple of 8, so the words behind the colours stay aligned.
    auto* words = reinterpret_cast<std::int32_t*>(data + L);
    for (std::int64_t k = 0; k < T / 4; ++k) words[k] = ReadLong(f);
    if (UEAborted() || !AssignBakedFacetData(g, words, T / 4, static_cast<std::uint32_t>(L / 8))) return failed();
    // The group takes the block only now that nothing can fail for it any more. Setting
    // bakedPoints is what makes the next light add to the block instead of allocating.
    g->bakedData = data;
    C->bakedPoints = static_cast<std::uint32_t>(L / 8);
    C->faceBytes = static_cast<std::uint32_t>(T);
  }
  return !UEAborted();
}
