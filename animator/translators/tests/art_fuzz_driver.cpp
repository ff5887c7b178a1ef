/*
 * Runs one input through the art code twice and reports whether anything unexpected was thrown.
 * The bytes go to a scratch file, which is parsed, translated and released directly, then offered
 * to the importer, which imports only if its probe accepts. Both passes share one try block, so a
 * throw in the first skips the second. The shared import settings are reset on either path.
 */
#include "animator/translators/tests/art_fuzz_driver.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "animator/translators/ai/fm_ai_importer.h"
#include "animator/translators/bab_exceptions.h"
#include "animator/translators/import_options.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tw_translator.h"
#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/art_translator.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"

namespace ArtFuzz {

bool ReadChecked(const std::uint8_t* data, std::size_t size, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("art-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / name;
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // parser opens the file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  bool sound = true;
  try {
    VUZ::Parser parser(file.string());
    VUZ::Id<VUZ::DObject> parsed = parser.parse(VUZ::ParseOptions());
    VUZ::Id<VUZ::AObject> translated;
    if (parsed.isValid()) translated = VUZ::Translator().translate(parsed, VUZ::TranslateOptions());
    VUZ::releaseArt(parsed, translated);

    BabelLib::ImportSettingsGet().importSourcePath = file.string();
    BabelLib::ImportSettingsGet().importSourceName = name;
    BabelLib::Fm_AI_Importer importer;
    Atlas::Strm_FileStream in(Atlas::FS_Locator(file.string().c_str()), Atlas::kStrmRead);
    if (importer.Probe(in)) {
      TW_Translator target;
      ImportOptions options;
      options.skipOptionsDialog = true;
      importer.Import(target, in, options);
    }
  } catch (const BabelLib::Bab_FormatErrorX&) {
  } catch (...) {
    // A format error is a proper refusal and leaves the result true; anything else thrown lands
    // here.
    sound = false;
  }
  // Runs after a throw too, when the release inside the try may have been skipped.
  VUZ::releaseArt({}, {});
  BabelLib::ImportSettingsGet() = {};
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return sound;
}

}  // namespace ArtFuzz
