#pragma once
// The state of one LightWave scene import and the reader of its sections.
// The sections share one keyword: a section that meets a keyword it does
// not know after a blank line leaves it there and ends; the next section
// starts with it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animator/interchange/lightwave/lightwave_filter.h"
#include "animator/interchange/lightwave/scene_file_table.h"
#include "animator/materials/maps/map_import_caches.h"
#include "base/fw_string.h"
#include "base/token_file.h"

struct Element;
struct Channel;

// The settings a scene gives an object's effector that are applied once
// its model is loaded.
struct LW_EffectorImportAux {
  std::int32_t lineSize = 0;
  std::int32_t polygonEdges = 0;
  std::uint8_t edgeColor[4] = {255, 0, 0, 0};  // alpha, red, green, blue
  bool affectedByFog = true;
  bool seenByCamera = true;
  // None when the scene says nothing: the model's own shadow bits stay
  // (read as 0, they would take every shadow from it).
  std::optional<std::int32_t> shadowOptions;
  Element* model = nullptr;
  // With the morph preference on: the item number of the object whose
  // model this one morphs into, and "Metamorph", the amount.
  std::int32_t morphTarget = 0;
  Channel* morphAmount = nullptr;
  // "ObjDissolve" until the model's groups take it.  Both channels are
  // owned, freed with the import's state.
  Channel* dissolve = nullptr;
};

// The id "Metamorph" is read under.
constexpr std::int32_t kLWMorphAmountChannel = 40000;

// One item of the file (object, null object, light, camera) in file order;
// "ParentObject" numbers count them from 1.
struct LightWaveItem {
  Element* element = nullptr;
  std::int32_t file = 0;    // the object-file table entry (objects), the image entry (lights)
  std::int32_t parent = 0;  // item number, 0 none
  std::int32_t target = 0;  // item number, collected only
};

struct LightWaveImportState {
  std::int32_t version = 0;
  // The preference that brings the objects' morphs across.
  bool importMorphs = false;
  std::vector<LightWaveItem> items;
  SceneFileTable objectFiles;
  SceneFileTable images;
  SceneFileTable missingObjects;
  SceneFileTable missingImages;
  SceneFileTable missingProjectionImages;
  // Parent numbers that were out of range or made a cycle, for the report.
  std::vector<std::string> hierarchyNotes;
  // Newer files: item ids of objects and bones.
  std::string currentItemId;
  std::map<std::string, Element*> itemMap;
  // Older files: the bones of the current object in file order.
  std::vector<Element*> boneList;
  // Each object's bones, outside the scene until they are built.
  std::vector<std::pair<Element*, std::vector<Element*>>> objectBones;
  std::map<Element*, LW_EffectorImportAux> effectorAux;
  // The effects section's images for the scene's first camera, as written.
  struct CameraImages {
    Element* camera = nullptr;
    std::string background, foreground, foregroundAlpha;
  } cameraImages;
  // The scene's camera, made by the first camera keyword.
  Element* camera = nullptr;
  // The ambient light the import adds, made by the first ambient keyword
  // (which write its colour and intensity) and put before the scene's
  // first light at the end; freed with the state until then.
  Element* ambientLight = nullptr;
  bool ambientInScene = false;
  // The images merged with their alpha images for every map of the import.
  ImageMergeCache mapMerges;
  // What a take-back restores of the open project's own elements the read
  // wrote into, each kept before its first write, and what was kept.
  std::vector<std::function<void()>> takeBack;
  std::vector<std::pair<const void*, int>> kept;

  LightWaveImportState() = default;
  LightWaveImportState(const LightWaveImportState&) = delete;
  LightWaveImportState& operator=(const LightWaveImportState&) = delete;
  // Frees the bones never added to the scene.
  ~LightWaveImportState();
  std::vector<Element*>& BonesOf(Element* object);
};

// A number of the file as it is; one beyond what the file's numbers hold
// (it reads as infinite) raises, and the part of the file it is in says so.
double LightWaveFinite(double v);

class LightWaveSceneReader {
 public:
  // The filter must be the one attached to the reader.
  LightWaveSceneReader(TokenFile& reader, const LightWaveFilter& filter, LightWaveImportState& state,
                       std::uint32_t fileSize);

  // Reads "LWSC", the version and every section; true when all were read.
  // A cancel gives false; the reader's own errors before the first section
  // (not a scene, a bad version) pass on; a section's error passes on as a
  // LightWaveImportException.
  bool Read();

  TokenFile& Tokens() { return reader_; }
  const LightWaveFilter& Filter() const { return filter_; }
  LightWaveImportState& State() { return state_; }
  std::int32_t Version() const { return state_.version; }
  std::string& Keyword() { return keyword_; }
  std::uint32_t BytesLeft() const;
  // The line the reader stands on, from 1, for messages.
  std::int32_t ErrorLine() const { return LightWaveLineOf(reader_, filter_); }

  // Runs a section: `own` handles the section's keywords and answers false
  // for the others; Plugin blocks are skipped, and an unknown keyword after
  // a blank line ends the section.  Errors become the section's code.
  // A bone's loop reads its first keyword itself (firstTaken false).
  using Keywords = std::function<bool(const std::string& keyword)>;
  void RunSection(std::int32_t code, const Keywords& own, bool firstTaken = true);

  // Words and numbers of the keyword tables.
  std::string Word();
  std::string Line();
  std::int32_t Integer() { return reader_.ReadInteger(); }
  double Number() { return LightWaveFinite(reader_.ReadFloat()); }
  double Number(const std::string& word) { return LightWaveFinite(reader_.ParseFloat(FWDynamicString(word.c_str()))); }
  void Vector(double out[3]);
  // Three numbers as a colour: versions 3 and above give 0-1, older 0-255.
  void ColorBytes(std::uint8_t out[3]);

  // From a keyword handler: the section ends after this keyword.
  void EndSection() { endSection_ = true; }
  // The next pass dispatches the current keyword again instead of reading one.
  void TakeKeywordAgain() { again_ = true; }

  // The items of the file.
  void PushItem(Element* element, std::int32_t file);
  LightWaveItem* TopItem() { return state_.items.empty() ? nullptr : &state_.items.back(); }

 private:
  bool SectionEnd();
  void Poll();

  TokenFile& reader_;
  const LightWaveFilter& filter_;
  LightWaveImportState& state_;
  std::uint32_t fileSize_;
  std::string keyword_;
  bool endSection_ = false;
  bool again_ = false;
};

// The section readers.
void LightWaveReadFrameSection(LightWaveSceneReader& reader);
void LightWaveReadObjectSection(LightWaveSceneReader& reader);
void LightWaveReadLightSection(LightWaveSceneReader& reader);
void LightWaveReadCameraSection(LightWaveSceneReader& reader);
void LightWaveReadEffectsSection(LightWaveSceneReader& reader);
void LightWaveReadOutputSection(LightWaveSceneReader& reader);
void LightWaveReadViewSection(LightWaveSceneReader& reader);
