/*
 * Stores mesh import presets as key=value text and loads a format's default one. Writing builds
 * the whole text in memory, then passes it to a safe save. Reading splits the text into tokens,
 * looks up upper-cased keys in a table bound to the option fields and stores values as it goes.
 * The object-file destination lives in the global import settings, not in the options, so writing
 * a preset reads that shared state and reading one may change it. At start-up a default name is
 * read, checked, resolved to a file and loaded into each importer's options.
 */
#include "animator/translators/dialogs/import_presets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "animator/translators/bab_modules.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"

namespace {

constexpr const char* kDefaultFile = "default_preset.txt";
// Characters past this limit are consumed but not stored, so the tail of a long run is not taken
// for another token.
constexpr std::size_t kTokenLimit = 255;
// A preset is a few hundred bytes; longer files are read this far.
constexpr std::uint32_t kReadLimit = 65536;

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold for bytes above 127;
  // hence the cast to unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The length is tested first: for a shorter name size() - 4 would wrap around and substr would
// throw.
bool EndsWithTxt(const std::string& name) { return name.size() >= 4 && Upper(name.substr(name.size() - 4)) == ".TXT"; }

// The file's text, at most kReadLimit bytes; false when it cannot be read.
bool ReadText(const Atlas::FS_Locator& file, std::string& text, std::uint32_t limit = kReadLimit) {
  if (!Atlas::FS_FileExists(file)) return false;
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    const std::uint32_t size = std::min(stream.GetSize(), limit);
    text.assign(size, '\0');
    if (size) stream.Read(text.data(), size);
    return true;
  } catch (...) {
    return false;
  }
}

bool WriteText(const Atlas::FS_Locator& file, const std::string& text) {
  try {
    // The text goes to the safe save's stream and counts only once Commit() has returned; an
    // exception before that ends in false.
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    save.Stream().Write(text.data(), static_cast<std::uint32_t>(text.size()));
    save.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

// Tokens of a preset: runs of printable characters, ";" and "=" on their own.
class PresetTokens {
 public:
  // Keeps a reference, so the text must outlive the tokenizer.
  explicit PresetTokens(const std::string& text) : text_(text) {}

  // Gives "Scale", "=" and "2.0" for "Scale=2.0". At the end of the text it returns false and
  // leaves the token as it was.
  bool Next(std::string& token) {
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) <= 32) ++pos_;
    if (pos_ >= text_.size()) return false;
    token.clear();
    const char c = text_[pos_];
    if (c == ';' || c == '=') {
      token = c;
      ++pos_;
      return true;
    }
    while (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > 32 && text_[pos_] != ';' &&
           text_[pos_] != '=') {
      if (token.size() < kTokenLimit) token += text_[pos_];
      ++pos_;
    }
    return true;
  }

  // Stops at the line break without passing it; Next() later skips it as a blank.
  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
  }

  // The rest of the line (printable characters and blanks), trimmed; false
  // at the end of the text.
  bool RestOfLine(std::string& out) {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (pos_ > text_.size()) return false;
    out.clear();
    // An empty value is a success: "Custom_Path_Name=" followed by its line break gives an empty
    // string and true, so the key still counts as read.
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') {
      if (out.size() < kTokenLimit && (static_cast<unsigned char>(text_[pos_]) >= 32)) out += text_[pos_];
      ++pos_;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return true;
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

// Whole-word finite numbers only: "1.5x" is not a number, and neither are
// "nan", "inf" or a value past the float range, which would reach the mesh.
bool ParseFloat(const std::string& word, float& out) {
  // strtof on an empty word stops at once on the terminator, which would pass the test below as
  // the number 0.
  if (word.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(word.c_str(), &end);
  // A value past the float range comes back from strtof as infinity, so isfinite catches it along
  // with "inf" and "nan".
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Whole decimal words only: "12abc" is refused, and so is -2147483648, as the range is symmetric.
// The output is untouched on failure.
bool ParseInt(const std::string& word, int& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  out = static_cast<int>(v);
  return true;
}

// Collects preset names during a folder walk into the caller's vector, which must outlive the
// action.
class CPresetAction : public Atlas::FS_FileAction {
 public:
  explicit CPresetAction(std::vector<std::string>& names) : names_(names) {}
  void Visit(const Atlas::FS_Locator& file) override {
    const FWDynamicString& leaf = file.Leaf();
    const std::string name(leaf.Data(), leaf.Length());
    if (!EndsWithTxt(name) || IsDefaultPresetFile(name)) return;
    // Cuts at the last point, so "Chair.v2.txt" is listed as "Chair.v2".
    names_.push_back(name.substr(0, name.rfind('.')));
  }

 private:
  std::vector<std::string>& names_;
};

}  // namespace

std::string PresetFloatText(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", 0, 6, static_cast<double>(value));
  std::string s = text;
  // Strips zeros but keeps one digit after the point: 2.5 prints as "2.500000" and becomes "2.5",
  // while 40 becomes "40.0".
  if (s.find('.') != std::string::npos) {
    while (s.size() > 1 && s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
  }
  // Tiny negative values get here too: -0.0000001 prints as "-0.000000" and is stripped to "-0.0".
  if (s == "-0.0") s = "0.0";
  return s;
}

void GetImportPresetFolder(const std::string& formatName, Atlas::FS_Locator& folder, bool shipped) {
  Atlas::FS_ResolveFolder(shipped ? Atlas::kFolderProgram : Atlas::kFolderPreferences, folder);
  folder.Append("TW Presets");
  folder.Append("Import");
  folder.Append(formatName.c_str());
}

// When neither file exists the user's path is returned, so the result also serves as the place for
// a new preset.
Atlas::FS_Locator ImportPresetFile(const std::string& formatName, const std::string& name) {
  Atlas::FS_Locator user, shipped;
  GetImportPresetFolder(formatName, user);
  user.Append((name + ".txt").c_str());
  if (Atlas::FS_FileExists(user)) return user;
  GetImportPresetFolder(formatName, shipped, true);
  shipped.Append((name + ".txt").c_str());
  return Atlas::FS_FileExists(shipped) ? shipped : user;
}

// The keys written here must match the table in ReadImportPreset: a key missing from the file
// makes that function report it as incomplete.
bool WritePresetFile(const Atlas::FS_Locator& file, const MeshImportOptions& o) {
  const BabelLib::ImportSettings& settings = BabelLib::ImportSettingsGet();
  std::string text;
  // "=" is joined to the value first because that makes a std::string; two character pointers
  // could not be added.
  const auto line = [&text](const char* key, const std::string& value) { text += key + ("=" + value) + "\r\n"; };
  const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  line("Scale", PresetFloatText(o.Scale));
  line("FlipAxis", std::to_string(o.FlipAxis));
  line("ExchangeAxis", std::to_string(o.ExchangeAxis));
  line("CalcNormals", std::to_string(o.CalcNormals));
  line("SmoothAngle", PresetFloatText(o.SmoothAngle));
  line("InvertNormals", flag(o.InvertNormals));
  line("HierarchyMode", std::to_string(o.HierarchyMode));
  line("SeparateMode", std::to_string(o.SeparateMode));
  line("Chk_WeldVertices", flag(o.Chk_WeldVertices));
  line("Chk_RemoveNonPlanar", flag(o.Chk_RemoveNonPlanar));
  line("Chk_RemoveDblSide", flag(o.Chk_RemoveDblSide));
  line("Chk_RemoveOrphan", flag(o.Chk_RemoveOrphan));
  line("Chk_FixWind", flag(o.Chk_FixWind));
  line("Chk_BreakConcaveQuads", flag(o.Chk_BreakConcaveQuads));
  line("Chk_BreakNonPlanarQuads", flag(o.Chk_BreakNonPlanarQuads));
  line("Chk_ReportProbs", flag(o.Chk_ReportProbs));
  line("Custom_Path_On", flag(settings.customPathOn));
  line("Custom_Path_Name",
       settings.customPathFolder.IsEmpty() ? std::string() : settings.customPathFolder.PathString(true));
  return WriteText(file, text);
}

// Fields are set while reading, so a false result may still have changed the options. A bad value
// leaves its own field as it was.
bool ReadImportPreset(const Atlas::FS_Locator& file, MeshImportOptions& o) {
  std::string text;
  if (!ReadText(file, text)) return false;
  bool customOn = false;
  std::string customFolder;
  // The bound keys, upper case, each with its reader of the value token.
  enum class Kind { kFloat, kInt, kBool, kFolder };
  struct Binding {
    Kind kind;
    // Cast back according to kind, so it must point to a float, int, bool or std::string to match.
    void* field;
    bool seen = false;
  };
  // The names are upper case because the lookup uses Upper(token). The size of this table sets
  // both the completeness test and the limit on problems.
  std::map<std::string, Binding> keys = {
      {"SCALE", {Kind::kFloat, &o.Scale}},
      {"FLIPAXIS", {Kind::kInt, &o.FlipAxis}},
      {"EXCHANGEAXIS", {Kind::kInt, &o.ExchangeAxis}},
      {"CALCNORMALS", {Kind::kInt, &o.CalcNormals}},
      {"SMOOTHANGLE", {Kind::kFloat, &o.SmoothAngle}},
      {"INVERTNORMALS", {Kind::kBool, &o.InvertNormals}},
      {"HIERARCHYMODE", {Kind::kInt, &o.HierarchyMode}},
      {"SEPARATEMODE", {Kind::kInt, &o.SeparateMode}},
      {"CHK_WELDVERTICES", {Kind::kBool, &o.Chk_WeldVertices}},
      {"CHK_REMOVENONPLANAR", {Kind::kBool, &o.Chk_RemoveNonPlanar}},
      {"CHK_REMOVEDBLSIDE", {Kind::kBool, &o.Chk_RemoveDblSide}},
      {"CHK_REMOVEORPHAN", {Kind::kBool, &o.Chk_RemoveOrphan}},
      {"CHK_FIXWIND", {Kind::kBool, &o.Chk_FixWind}},
      {"CHK_BREAKCONCAVEQUADS", {Kind::kBool, &o.Chk_BreakConcaveQuads}},
      {"CHK_BREAKNONPLANARQUADS", {Kind::kBool, &o.Chk_BreakNonPlanarQuads}},
      {"CHK_REPORTPROBS", {Kind::kBool, &o.Chk_ReportProbs}},
      {"CUSTOM_PATH_ON", {Kind::kBool, &customOn}},
      {"CUSTOM_PATH_NAME", {Kind::kFolder, &customFolder}},
  };
  const int n = static_cast<int>(keys.size());
  int problems = 0, seen = 0;
  PresetTokens tokens(text);
  std::string token;
  // With 18 keys the loop gives up at the 37th problem, so a long file of another sort is not read
  // to its end.
  while (problems <= 2 * n) {
    if (!tokens.Next(token)) break;
    if (token == ";") {
      tokens.SkipLine();
      continue;
    }
    // Each key counts as a problem until its value is read for the first time; leaving the loop or
    // skipping the line before that keeps the count raised.
    ++problems;
    auto found = keys.find(Upper(token));
    if (found == keys.end()) {
      tokens.SkipLine();
      continue;
    }
    if (!tokens.Next(token)) break;
    if (token != "=") {
      tokens.SkipLine();
      continue;
    }
    Binding& b = found->second;
    bool read = false;
    // A path may hold blanks, ";" or "=", which Next() would split, so the rest of the line is
    // taken whole.
    if (b.kind == Kind::kFolder) {
      read = tokens.RestOfLine(*static_cast<std::string*>(b.field));
    } else {
      std::string word;
      if (!tokens.Next(word)) break;
      int i = 0;
      float f = 0;
      switch (b.kind) {
        case Kind::kFloat:
          if ((read = ParseFloat(word, f))) *static_cast<float*>(b.field) = f;
          break;
        case Kind::kInt:
          if ((read = ParseInt(word, i))) *static_cast<int*>(b.field) = i;
          break;
        default:
          if ((read = ParseInt(word, i))) *static_cast<bool*>(b.field) = i != 0;
          break;
      }
      if (!read) tokens.SkipLine();
    }
    // A repeated key still overwrites the field, but its problem stays counted and the file is
    // reported as not clean.
    if (read && !b.seen) {
      b.seen = true;
      --problems;
      ++seen;
    }
  }
  // Applied after the loop because the switch and the folder may come in either order. If the
  // folder is empty or does not exist, both global settings stay as they were, and the result
  // below does not show it.
  if (!customFolder.empty()) {
    const Atlas::FS_Locator folder(customFolder.c_str());
    if (Atlas::FS_DirectoryExists(folder)) {
      BabelLib::ImportSettings& settings = BabelLib::ImportSettingsGet();
      settings.customPathOn = customOn;
      settings.customPathFolder = folder;
    }
  }
  return seen == n && problems == 0;
}

// An empty name is written as "Default = ", which reads back as success with an empty name.
bool WriteDefaultPresetName(const Atlas::FS_Locator& folder, const std::string& name) {
  Atlas::FS_Locator file = folder;
  file.Append(kDefaultFile);
  return WriteText(file, "Default = " + name + "\n\r");
}

// "Default = Chairs" is split at its first "=", at index 8, and the rest trimmed to "Chairs". The
// name is untouched when false is returned.
bool ReadDefaultPresetName(const Atlas::FS_Locator& folder, std::string& name) {
  Atlas::FS_Locator file = folder;
  file.Append(kDefaultFile);
  std::string text;
  if (!ReadText(file, text, 255)) return false;
  const auto trim = [](std::string s) {
    const char* blanks = "\t\n\r ";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
  };
  text = trim(text);
  const std::size_t eq = text.find('=');
  if (Upper(text.substr(0, 7)) != "DEFAULT" || eq == std::string::npos) return false;
  name = trim(text.substr(eq + 1));
  return true;
}

// Compared without regard to case, so "Default_Preset.TXT" is also kept out of the preset list.
bool IsDefaultPresetFile(const std::string& fileName) { return Upper(fileName) == Upper(kDefaultFile); }

// "default_preset" is refused because its file would be the one that names the default.
bool IsValidPresetName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && !IsDefaultPresetFile(name + ".txt");
}

std::vector<std::string> ListImportPresets(const Atlas::FS_Locator& folder) {
  std::vector<std::string> names;
  CPresetAction action(names);
  try {
    Atlas::FS_ForEachFile(folder, action);
  } catch (...) {
    // An unreadable folder lists what was read.
  }
  // Stable, so names that differ only in case keep the order in which the folder gave them.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); });
  return names;
}

void ImportPresetsLoad(MeshImportOptions& options, const std::string& formatName) {
  Atlas::FS_Locator user, shipped;
  GetImportPresetFolder(formatName, user);
  GetImportPresetFolder(formatName, shipped, true);
  std::string name;
  // The shipped default is asked for only when the user's cannot be read; a user file naming no
  // preset ends the search at the next test.
  if (!ReadDefaultPresetName(user, name) && !ReadDefaultPresetName(shipped, name)) return;
  // The name comes from a text file and becomes part of a path, so one such as "../x" must stop
  // here.
  if (!IsValidPresetName(name)) return;
  // The result is ignored: an incomplete preset still applies the values it has, and a missing
  // file changes nothing.
  ReadImportPreset(ImportPresetFile(formatName, name), options);
}

// The importers share one custom folder setting, so a later preset whose folder exists replaces
// what an earlier one set.
bool ImportPresetsLoadAll() {
  std::vector<BabelLib::Bab_Importer*> importers;
  BabelLib::TranslatorGetImporterList(importers);
  for (BabelLib::Bab_Importer* importer : importers)
    ImportPresetsLoad(importer->meshImportOptions, importer->GetExtensions());
  return true;
}
