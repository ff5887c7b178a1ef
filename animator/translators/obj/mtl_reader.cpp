/*
 * Fills the colours, transparency and textures of materials the model already has.
 * ReadMaterialLibrary works out which files to open, ReadLibraryFile opens each and runs an
 * MtlReader over it, and the reader looks for "newmtl" blocks and passes their statements to
 * Statement. All methods of the reader share one tokenizer and its current line, so each has to
 * leave it where the next expects it. No material is created here: a block whose name FindMaterial
 * does not know changes nothing.
 */
#include "animator/translators/obj/mtl_reader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>

#include "animator/translators/bab_import_target.h"
#include "animator/translators/bab_material.h"
#include "animator/translators/chunk_streams.h"
#include "animator/translators/obj/obj_tokenizer.h"
#include "animator/translators/obj/referenced_file.h"
#include "base/files/strm_file_stream.h"

namespace BabelLib {

namespace {

// `count` tokens follow the option, read as numbers when `real` is set: "-o 1 2 3" is the option
// and three numbers to step over.
struct TextureOption {
  int id;
  bool real;  // else text
  int count;
};

// The options of a texture statement, recognised so that the file name
// after them is found; their values are not used.
const std::map<std::string, TextureOption, std::less<>>& TextureOptions() {
  static const std::map<std::string, TextureOption, std::less<>> options = {
      {"-type", {1, false, 1}},   {"-o", {2, true, 3}},       {"-s", {3, true, 3}},     {"-t", {4, true, 3}},
      {"-blendu", {5, false, 1}}, {"-blendv", {6, false, 1}}, {"-cc", {7, false, 1}},   {"-clamp", {8, false, 1}},
      {"-mm", {9, true, 2}},      {"-bm", {10, true, 1}},     {"-texres", {11, false, 1}},
  };
  return options;
}

// ReadTexture compares with this channel to give "refl" another projection, size and map class.
constexpr int kReflectionChannel = 11;

// The keys are lower case because Statement gets its keyword through Lower, so "map_Kd" is found
// as "map_kd".
const std::map<std::string, int, std::less<>>& TextureChannels() {
  static const std::map<std::string, int, std::less<>> channels = {
      {"map_kd", 5}, {"map_ks", 7}, {"map_ka", 6}, {"map_bump", 1}, {"bump", 1}, {"map_d", 2}, {"refl", kReflectionChannel},
  };
  return channels;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

class MtlReader {
 public:
  MtlReader(ObjTokenizer& tokens, Bab_MaterialTarget& materials, const Atlas::FS_Locator& objFolder)
      : tokens_(tokens), materials_(materials), objFolder_(objFolder) {}

  void ReadLibrary();

 private:
  void ReadMaterial();
  void Statement(const std::string& keyword, Bab_Material& m);
  bool ReadTexture(Bab_Material& m, int channel);
  void ReadColor(Bab_ColorARGB& c);

  ObjTokenizer& tokens_;
  Bab_MaterialTarget& materials_;
  Atlas::FS_Locator objFolder_;
};

void MtlReader::ReadLibrary() {
  ObjToken t;
  for (tokens_.NextToken(t); t.kind != ObjToken::EndOfFile; tokens_.NextToken(t)) {
    if (t.kind != ObjToken::Word) {
      tokens_.SkipLine();
    } else if (Lower(t.text) == "newmtl") {
      ReadMaterial();
    }
  }
}

void MtlReader::ReadMaterial() {
  std::string name;
  // Takes the raw text, so "newmtl Red Paint" keeps its blank, and leaves the tokenizer on the
  // following line.
  tokens_.RestOfLine(name, true);
  if (name.empty()) return;
  Bab_Material* m = materials_.FindMaterial(name);
  // The block of a material the model does not use is passed over by the
  // library's loop (the line after "newmtl" may start the next block).
  if (!m) return;
  // No line has this number, so the first pass does not skip the line RestOfLine has just loaded.
  std::int32_t statementLine = -1;
  ObjToken t;
  for (;;) {
    // Drops what a statement left of its line, such as a fourth value after "Kd". ReadTexture may
    // already have moved on through RestOfLine; the line number then differs, and skipping would
    // lose the next statement.
    if (tokens_.LineNumber() == statementLine) tokens_.SkipLine();
    tokens_.NextToken(t);
    if (t.kind == ObjToken::EndOfFile) return;
    if (t.kind != ObjToken::Word) continue;
    const std::string keyword = Lower(t.text);
    if (keyword == "newmtl") {
      // Put back so that ReadLibrary's loop meets "newmtl" again and starts the next block.
      tokens_.UngetToken();
      return;
    }
    statementLine = tokens_.LineNumber();
    Statement(keyword, *m);
  }
}

void MtlReader::ReadColor(Bab_ColorARGB& c) {
  float r = 0, g = 0, b = 0;
  // With fewer than three numbers the colour stays as it was; alpha is not touched in either case.
  if (tokens_.ReadFloats(&r, &g, &b) != 3) return;
  c.r = r;
  c.g = g;
  c.b = b;
}

void MtlReader::Statement(const std::string& keyword, Bab_Material& m) {
  float x = 0;
  if (keyword == "ka") {
    ReadColor(m.ambientColor);
  } else if (keyword == "kd") {
    ReadColor(m.diffuseColor);
  } else if (keyword == "ks") {
    ReadColor(m.specularColor);
  } else if (keyword == "tf") {
    Bab_ColorARGB c = m.transmissionColor;
    float r = 0, g = 0, b = 0;
    if (tokens_.ReadFloats(&r, &g, &b) == 3) {
      m.transmissionColor = {c.a, r, g, b};
      m.transmissionLevel = 1.0f;
    }
  } else if (keyword == "d" || keyword == "tr") {
    // A value of 0.25 is stored as 0.75; 1.5 is clamped to 1 and stored as 0.
    if (tokens_.ReadFloat(x)) m.dissolve = 1.0f - std::clamp(x, 0.0f, 1.0f);
  } else if (keyword == "ni") {
    if (tokens_.ReadFloat(x)) m.refractionIndex = x;
  } else if (auto channel = TextureChannels().find(keyword); channel != TextureChannels().end()) {
    ReadTexture(m, channel->second);
  }
}

bool MtlReader::ReadTexture(Bab_Material& m, int channel) {
  std::string word;
  for (;;) {
    if (!tokens_.ReadWord(word)) return false;
    auto option = TextureOptions().find(word);
    if (option == TextureOptions().end()) {
      // The first word that is no option begins the file name; it goes back so that RestOfLine can
      // take the name whole, blanks included.
      tokens_.UngetToken();
      break;
    }
    for (int i = 0; i < option->second.count; ++i) {
      float value = 0;
      const bool read = option->second.real ? tokens_.ReadFloat(value) : tokens_.ReadWord(word);
      // A value that is missing, or is no number where one is due, gives up the whole texture.
      if (!read) return false;
    }
  }
  std::string text;
  tokens_.RestOfLine(text, true);
  if (text.empty()) return false;
  std::vector<std::string> folders;
  std::string fileName;
  std::replace(text.begin(), text.end(), '\\', '/');
  if (!SplitImagePath(text, folders, fileName) || fileName.empty()) return false;
  // The image as found beside the model, or where it was looked for.
  bool found = false;
  const Atlas::FS_Locator image = FindReferencedFile(objFolder_, text, found);
  std::vector<std::string> components = Atlas::FS_StoredComponents(image);
  // The last component is the file name and is removed before the rest become imageFolders.
  // Without components, the name split from the statement stays.
  if (!components.empty()) {
    fileName = components.back();
    components.pop_back();
  }

  auto texture = std::make_unique<Bab_Texture>();
  const bool reflection = channel == kReflectionChannel;
  texture->channel = channel;
  texture->projection = reflection ? 3 : 1;
  texture->size[0] = 1.0;
  texture->size[1] = reflection ? 360.0 : 1.0;
  texture->size[2] = reflection ? 180.0 : 1.0;
  texture->wrapU = texture->wrapV = 3;
  texture->mapClass = reflection ? 2 : 1;
  texture->channelCount = 3;
  texture->imageName = fileName;
  texture->imageFolders = components;
  texture->mapFlags |= 1u << 31;
  m.AddTexture(std::move(texture));
  return true;
}

// Reads one library; false when it cannot be opened.  Damage inside it
// ends the reading and keeps what was filled.
bool ReadLibraryFile(const Atlas::FS_Locator& file, Bab_MaterialTarget& materials, const Atlas::FS_Locator& folder) {
  std::unique_ptr<Atlas::Strm_FileStream> stream;
  try {
    stream = std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead);
  } catch (...) {
    return false;
  }
  try {
    ObjTokenizer tokens;
    tokens.Open(*stream);
    MtlReader(tokens, materials, folder).ReadLibrary();
  } catch (const Atlas::Env_ExceptionX&) {
  }
  return true;
}

}  // namespace

int ReadMaterialLibrary(Bab_ImportTarget& target, const std::string& objPath,
                        const std::vector<std::string>& libraries) {
  auto* materials = dynamic_cast<Bab_MaterialTarget*>(&target);
  if (!materials || objPath.empty()) return -1;
  const Atlas::FS_Locator folder = FolderOfPath(objPath);
  bool read = false;
  const auto readNamed = [&](const std::string& name) {
    bool found = false;
    const Atlas::FS_Locator file = FindReferencedFile(folder, name, found);
    // The call stands before `|| read` so that a library is read even when an earlier one
    // succeeded.
    if (found) read = ReadLibraryFile(file, *materials, folder) || read;
    return found;
  };
  // A statement may name several libraries; a name with blanks in it is
  // tried whole first.
  for (const std::string& text : libraries) {
    // "a.mtl b.mtl" is looked up as one file first, then as a.mtl and b.mtl. A whole name that is
    // found but cannot be opened is not split.
    if (readNamed(text)) continue;
    std::istringstream names(text);
    for (std::string name; names >> name;)
      if (name != text) readNamed(name);
  }
  if (read) return 0;
  std::string path = objPath;
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // Only a dot after the last slash starts an extension: "/m/car.obj" becomes "/m/car.mtl", and
  // "/m.1/car" becomes "/m.1/car.mtl".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  path += ".mtl";
  Atlas::FS_Locator file(path.c_str());
  if (!ResolveCaseInsensitive(file)) return -1;
  return ReadLibraryFile(file, *materials, folder) ? 0 : -1;
}

}  // namespace BabelLib
