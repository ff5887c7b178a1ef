/*
 * Builds a lighting preset on disk, reads it back, and runs CheckIBLCompanion on arbitrary bytes
 * against it. PreparePreset fills the load options that CheckLeavesSceneAlone hands to the check,
 * and both need a scene with a camera and a world, which StartScene sets up for a program that has
 * none. The verdict comes from two SceneState snapshots, before and after, and from the largest
 * single allocation between them. That size passes through global atomics written by a sanitizer
 * hook, so checks must not overlap; without the address sanitizer it stays 0 and the snapshots
 * alone decide.
 */
#include "animator/program/tests/ibl_companion_fuzz_driver.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>

#include "animator/files/project_operations.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_preset_load.h"
#include "animator/media/vid_write_png.h"
#include "animator/program/headless_program.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/ibl_light_set.h"
#include "animator/scene/selection_set.h"
#include "base/files/resource_file.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"
#include "framework/draw/image_buffer.h"

#if defined(__SANITIZE_ADDRESS__)
#define IBL_FUZZ_WATCHES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The __has_feature call sits in an #if of its own because a preprocessor without that macro could
// not parse it on the same line as the defined() test.
#define IBL_FUZZ_WATCHES_ALLOCATIONS 1
#endif
#endif
#ifdef IBL_FUZZ_WATCHES_ALLOCATIONS
// The sanitizer's runtime has the hooks; GCC ships no header for them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*));
#endif

namespace IBLCompanionFuzz {

namespace {

namespace fs = std::filesystem;

// Records of a map or a light and the read's own bookkeeping: what a
// check may allocate at once whatever the bytes say.
constexpr std::size_t kFixedAllowance = 256 * 1024;

// Limits the record to the check itself: the snapshots and the copy of the input allocate too, but
// while this is false.
std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

#ifdef IBL_FUZZ_WATCHES_ALLOCATIONS
// Runs inside the allocator, so it must not allocate; it does nothing but atomic loads and
// exchanges.
void OnMalloc(const volatile void*, std::size_t size) {
  if (!g_watching.load(std::memory_order_relaxed)) return;
  std::size_t seen = g_largest.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, and the loop ends once the stored value is at least `size`.
  // If 300 is to replace 100 but another thread has just stored 500, the 500 stays.
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}
// Frees do not matter, as the largest single block is measured and not the total in use.
void OnFree(const volatile void*) {}
#endif

void WatchAllocations() {
#ifdef IBL_FUZZ_WATCHES_ALLOCATIONS
  // The static initialiser runs once, so repeated checks do not install the hooks again.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  (void)installed;
#endif
}

const char kPresetText[] =
    "[Header]\r\nName = \"Sunset\"\r\nNorth = 0\r\n"
    "[Background]\r\nBGfile = \"bg.png\"\r\nBGmap = 1\r\nTW_ID = 1\r\n"
    "[Background2]\r\nBGfile = \"bg2.png\"\r\nBGmap = 1\r\nTW_ID = 2\r\n"
    "[TW Foreground]\r\nFGfile = \"fg.png\"\r\nFGmap = 1\r\nTW_ID = 3\r\n"
    "[Reflection]\r\nREFfile = \"ref.png\"\r\nREFmap = 1\r\nREFu = 0.25\r\nTW_ID = 4\r\n"
    "[Enviroment]\r\nEVfile = \"env.png\"\r\nEVmap = 1\r\nTW_ID = 5\r\n"
    "[Sun]\r\nSUNcolor = 255,200,100\r\nSUNmulti = 2\r\nSUNu = 0.25\r\nSUNv = 0.25\r\nTW_ID = 1\r\n"
    "[Light1]\r\nLIGHTname = \"Fill\"\r\nLIGHTu = 0.75\r\nLIGHTv = 0.4\r\nTW_ID = 2\r\n";

// What a check must leave as it was.
struct SceneState {
  // Pointers are compared by identity and order, so an element added, removed, replaced or moved
  // makes two snapshots differ.
  std::vector<const Element*> elements;
  std::vector<const Atlas::ObjectNode*> cameraMaps, worldMaps;
  std::int32_t selectionSets = 0;
  const void* lightSet = nullptr;
  std::vector<const void*> entries;

  static SceneState Now(const IBLLoadOptions& options) {
    SceneState s;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) s.elements.push_back(e);
    auto maps = [](Element* owner, std::vector<const Atlas::ObjectNode*>& out) {
      for (Atlas::ObjectNode* n = owner ? Element_GetTextureMaps(owner) : nullptr; n; n = Atlas::ObjectNodeNext(n))
        out.push_back(n);
    };
    maps(EnvironmentDialogCamera(), s.cameraMaps);
    maps(Element_FirstOfKind(kKindWorld), s.worldMaps);
    s.selectionSets = SelectionSet_ListCount();
    s.lightSet = IBLLightSet();
    // Puts map entries, light entries and the lights' parent into one list, always in this order,
    // so an entry filled in by the check shows up as a difference.
    for (const IBLMapEntry& e : options.mapEntries) s.entries.push_back(e.map);
    for (const IBLLightEntry& e : options.lightEntries) s.entries.push_back(e.light);
    s.entries.push_back(options.lightsParent);
    return s;
  }
  bool operator==(const SceneState&) const = default;
};

}  // namespace

bool PreparePreset(const std::string& folder, CFileIBL& preset, IBLLoadOptions& options) {
  const fs::path dir = fs::path(folder) / "Sunset";
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) return false;
  for (const char* name : {"bg.png", "bg2.png", "fg.png", "env.png", "ref.png"}) {
    ImageBuffer image(FWRect{0, 0, 8, 4});
    Atlas::FS_Locator file((dir / name).c_str());
    if (!VideoImage::WritePNG(image, file, nullptr)) return false;
  }
  const fs::path file = dir / "Sunset.ibl";
  // Binary mode keeps the text's \r\n as written, and the temporary stream closes the file before
  // preset.Read() opens it.
  std::ofstream(file, std::ios::binary) << kPresetText;
  preset.SetLocation(Atlas::FS_Locator(file.c_str()));
  preset.DeclareSections();
  preset.errorLimit = -1;
  if (!preset.Read()) return false;
  // Starts from fresh options, so entries from an earlier call are not added to.
  options = IBLLoadOptions{};
  options.loadMaps = true;
  options.loadLights = true;
  if (!preset.PrepareMapEntries(options.mapEntries)) return false;
  for (CINISection& section : preset.Sections()) {
    if (!preset.IsSectionRead(section.Name())) continue;
    // rfind with position 0 tests for a prefix: "Light1" passes, while "Background" and the other
    // map sections are skipped.
    if (section.Name() != "Sun" && section.Name().rfind("Light", 0) != 0) continue;
    IBLLightEntry entry;
    // The entry points into the preset's own section list, so the preset has to outlive the
    // options and keep its sections in place.
    entry.section = &section;
    options.lightEntries.push_back(entry);
  }
  // Five map sections and the two lights, "Sun" and "Light1". With fewer entries, the check would
  // have less to match the companion against.
  return options.mapEntries.size() == 5 && options.lightEntries.size() == 2;
}

bool CheckLeavesSceneAlone(const std::uint8_t* data, std::size_t size, IBLLoadOptions& options, bool* accepted) {
  WatchAllocations();
  const SceneState before = SceneState::Now(options);
  // The stream reads from a copy: the reader may not write, but the
  // fuzzer's bytes must stay as they were in any case.
  std::vector<std::uint8_t> bytes(data, data + size);
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  // Cleared before watching starts, or the peak of an earlier check would count against this one.
  g_largest = 0;
  g_watching = true;
  const bool taken = CheckIBLCompanion(s, options);
  g_watching = false;
  if (accepted) *accepted = taken;
  // A 100-byte input allows one block of up to 100 + 262144 = 262244 bytes. A reader that
  // allocated by a size field of 0x7FFFFFFF without comparing it with the data would go far beyond
  // that.
  return SceneState::Now(options) == before && g_largest.load() <= size + kFixedAllowance;
}

bool StartScene(const std::string& folder) {
  // The link gives the path of the running program, so the resource file is found beside it
  // whatever the working directory is.
  if (OpenResourceFileByName(fs::read_symlink("/proc/self/exe").string() + ".rsrc") <= 0) return false;
  StartHeadlessProgram();
  if (!NewProject(Atlas::FS_Locator((fs::path(folder) / "fuzz.prj").c_str()))) return false;
  SetEnvironmentDialogCamera(Element_FirstOfKind(kKindCamera));
  return EnvironmentDialogCamera() && Element_FirstOfKind(kKindWorld);
}

}  // namespace IBLCompanionFuzz
