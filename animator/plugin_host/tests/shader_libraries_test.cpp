// Shader libraries: their kind read from the file, the binding table, the
// files beside them and the dialog callback.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "animator/plugin_host/shader_libraries.h"
#include "animator/plugin_host/shader_parameters.h"
#include "base/files/elf_symbols.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"
#include "base/tests/scratch_folder.h"

namespace {

// Checks how shader libraries are recognised, bound and read, with built test shaders and files
// damaged on the spot in a scratch folder. The kind tests and ElfExportedSymbols work on the
// file's bytes, while ShaderPlugInBind loads the library and fills a table of entries that
// ShaderPlugInUnbind clears. Templates come from the ".rsc" file beside the library and are
// compared with those of the checker shader. The damaged files are made by copying good bytes and
// changing one thing, so a refusal can be traced to that change.
Atlas::FS_Locator Shader(const std::string& name) {
  return Atlas::FS_Locator((std::string(PLUGIN_HOST_SHADER_DIR) + "/" + name + ".shd").c_str());
}

TEST(ShaderLibraries, KindsAndBindingsOfTheTestShaders) {
  ScratchFolder folder;
  folder.WriteFile("text.shd", "not a library at all");
  // bound is the result of binding: 0 for success, -1 or -2 for a failure. A shader can bind well
  // and be of neither kind, as "creator" shows.
  const struct {
    std::string name;
    Atlas::FS_Locator file;
    bool classic, layer;
    std::int32_t bound;
    bool shade;
  } cases[] = {
      {"checker", Shader("checker"), true, false, 0, true},
      {"creator", Shader("creator"), false, false, 0, true},
      {"layers", Shader("layers"), false, true, 0, false},
      {"nolayers", Shader("nolayers"), false, false, -2, false},
      {"noinfo", Shader("noinfo"), false, false, -1, true},
      // Layer entries do not stand in for the start entries.
      {"layersonly", Shader("layersonly"), false, false, -1, false},
      {"text", folder.Locator("text.shd"), false, false, -1, false},
      {"missing", folder.Locator("none.shd"), false, false, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsClassicShaderPlugIn(c.file), c.classic);
    EXPECT_EQ(IsLayerShaderPlugIn(c.file), c.layer);
    EXPECT_FALSE(IsMainEntryLibrary(c.file));
    ShaderPlugInBinding binding;
    EXPECT_EQ(ShaderPlugInBind(c.file, binding), c.bound);
    // A failed bind can still leave the library loaded: "nolayers" ends with -2 and "noinfo" with
    // -1, yet both hold one. A caller therefore has to unbind after a failure too.
    EXPECT_EQ(binding.library != nullptr, c.name != "text" && c.name != "missing");
    // Entries that were found stay in the table when another is missing, so a pointer that is set
    // does not mean that the bind succeeded.
    EXPECT_EQ(binding.shade != nullptr, c.shade);
    // Also 0 when nothing was loaded, so unbinding needs no check beforehand.
    EXPECT_EQ(ShaderPlugInUnbind(binding), 0);
    EXPECT_EQ(binding.library, nullptr);
    EXPECT_EQ(binding.information, nullptr);
  }
  ShaderPlugInBinding layers;
  ASSERT_EQ(ShaderPlugInBind(Shader("layers"), layers), 0);
  EXPECT_NE(layers.initLayers, nullptr);
  // An entry may be missing without failing the bind, so it has to be tested before it is called.
  EXPECT_EQ(layers.reinitialize, nullptr);
}

// What sits at a library's name may be anything: binding and the kind tests
// answer at once for what is not a regular file of this machine's kind, and a
// link to a library is that library.
TEST(ShaderLibraries, NamesThatHoldNoLibraryBindWithoutLoading) {
  ScratchFolder folder;
  // Opening a pipe for reading normally waits for a writer. There is none here, so code that
  // opened it that way would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(folder.Path("pipe.shd").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.Path("folder.shd"));
  std::filesystem::create_symlink(std::string(PLUGIN_HOST_SHADER_DIR) + "/checker.shd", folder.Path("link.shd"));
  std::ifstream in(std::string(PLUGIN_HOST_SHADER_DIR) + "/checker.shd", std::ios::binary);
  std::string narrow((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The rest stays a whole 64-bit library; just the class byte in the file's identification now
  // says 32-bit.
  narrow[EI_CLASS] = char(ELFCLASS32);
  folder.WriteFile("narrow.shd", narrow);
  const struct {
    const char* name;
    bool classic;
    std::int32_t bound;
  } cases[] = {{"pipe.shd", false, -1}, {"folder.shd", false, -1}, {"narrow.shd", false, -1}, {"link.shd", true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Atlas::FS_Locator file = folder.Locator(c.name);
    EXPECT_EQ(IsClassicShaderPlugIn(file), c.classic);
    std::vector<std::string> names;
    // The names can be read exactly where the kind test says yes, since checker.shd is a classic
    // shader and the link leads to it.
    EXPECT_EQ(Atlas::ElfExportedSymbols(file, names), c.classic);
    ShaderPlugInBinding binding;
    EXPECT_EQ(ShaderPlugInBind(file, binding), c.bound);
    EXPECT_EQ(binding.library != nullptr, c.bound == 0);
    ShaderPlugInUnbind(binding);
  }
}

// The kind tests answer from the file alone: a library whose code marks its
// loading is tested without a mark; binding it loads it.
TEST(ShaderLibraries, KindTestsRunNoCodeOfTheLibrary) {
  ScratchFolder folder;
  // The file does not exist yet; the library creates it when its code runs, at the path given by
  // the environment variable.
  const std::string marker = folder.Path("loaded");
  ::setenv("SHADER_TEST_MARKER", marker.c_str(), 1);
  const Atlas::FS_Locator file = Shader("marker");
  EXPECT_TRUE(IsClassicShaderPlugIn(file));
  EXPECT_FALSE(IsLayerShaderPlugIn(file));
  EXPECT_FALSE(IsMainEntryLibrary(file));
  // Checked before binding, because afterwards the file exists and could no longer tell whether a
  // kind test had loaded the library.
  EXPECT_FALSE(std::filesystem::exists(marker));
  ShaderPlugInBinding binding;
  EXPECT_EQ(ShaderPlugInBind(file, binding), 0);
  EXPECT_TRUE(std::filesystem::exists(marker)) << "the fixture marks a real load";
  ShaderPlugInUnbind(binding);
  ::unsetenv("SHADER_TEST_MARKER");
}

// Every table offset and size comes from the file: a cut or damaged copy
// answers false or fewer names, and never reads outside its bytes.
TEST(ShaderLibraries, TheSymbolReaderRefusesDamagedFiles) {
  ScratchFolder folder;
  std::ifstream in(std::string(PLUGIN_HOST_SHADER_DIR) + "/checker.shd", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Makes sure that the fixed cuts below really shorten the file.
  ASSERT_GT(whole.size(), 4096u);
  std::vector<std::string> all;
  ASSERT_TRUE(Atlas::ElfExportedSymbols(Shader("checker"), all));
  EXPECT_EQ(all.size(), 6u);
  // Nothing at all, a part of the ELF header, the bare 64-byte header, half the file, and all but
  // the last byte.
  for (std::size_t cut : {std::size_t(0), std::size_t(20), std::size_t(64), whole.size() / 2, whole.size() - 1}) {
    folder.WriteFile("cut.shd", whole.substr(0, cut));
    std::vector<std::string> names;
    // The answer is not checked, because a small loss at the end need not touch what is read. What
    // counts is that no names are made up.
    Atlas::ElfExportedSymbols(folder.Locator("cut.shd"), names);
    EXPECT_LE(names.size(), all.size()) << cut;
  }
  // Section header offset pointing far beyond the end of the file.
  std::string far = whole;
  // 0x28 is where the 64-bit ELF header keeps the section table's offset, eight bytes long. The
  // result, 0x7F7F7F7F7F7F7F7F, is so large that adding a table size to it comes near overflow.
  for (int i = 0; i < 8; ++i) far[0x28 + i] = char(0x7F);
  folder.WriteFile("far.shd", far);
  std::vector<std::string> names;
  EXPECT_FALSE(Atlas::ElfExportedSymbols(folder.Locator("far.shd"), names));
  EXPECT_TRUE(names.empty());
}

// The same with the tables' own fields damaged: each is held against the
// file before anything is read or allocated for it.
TEST(ShaderLibraries, TheSymbolReaderHoldsEveryTableFieldAgainstTheFile) {
  ScratchFolder folder;
  std::ifstream in(std::string(PLUGIN_HOST_SHADER_DIR) + "/checker.shd", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Elf64_Ehdr header;
  std::memcpy(&header, whole.data(), sizeof header);
  // File offset of the section header that describes the dynamic symbols. 0 can stand for "not
  // found" because the ELF header itself lies there.
  std::size_t dynsym = 0;
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    // Copied out instead of read through a cast pointer, since the string's bytes need not be
    // aligned for the structure.
    std::memcpy(&section, whole.data() + header.e_shoff + i * sizeof section, sizeof section);
    if (section.sh_type == SHT_DYNSYM) dynsym = header.e_shoff + i * sizeof section;
  }
  ASSERT_NE(dynsym, 0u);
  // Starts from the whole file each time, so a case carries one damage. The value's type sets how
  // many bytes are replaced and must therefore have the field's exact width, hence the casts
  // below.
  const auto patched = [&](std::size_t at, auto value) {
    std::string bytes = whole;
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  // The link to "a section of symbols" points the symbol table at itself: with 64-byte headers,
  // one that lies 128 bytes into the table has index 2. The sizes 40 and 16 are those of the
  // 32-bit format, in a file that says it is 64-bit.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"65535 sections", patched(offsetof(Elf64_Ehdr, e_shnum), std::uint16_t(0xFFFF))},
      {"other section size", patched(offsetof(Elf64_Ehdr, e_shentsize), std::uint16_t(40))},
      {"symbols past the end", patched(dynsym + offsetof(Elf64_Shdr, sh_offset), std::uint64_t(whole.size()))},
      {"2^60 bytes of symbols", patched(dynsym + offsetof(Elf64_Shdr, sh_size), std::uint64_t(1) << 60)},
      {"names in no section", patched(dynsym + offsetof(Elf64_Shdr, sh_link), std::uint32_t(0xFFFFFF))},
      {"names in a section of symbols", patched(dynsym + offsetof(Elf64_Shdr, sh_link),
                                                std::uint32_t((dynsym - header.e_shoff) / sizeof(Elf64_Shdr)))},
      {"other symbol size", patched(dynsym + offsetof(Elf64_Shdr, sh_entsize), std::uint64_t(16))},
      {"an executable", patched(offsetof(Elf64_Ehdr, e_type), std::uint16_t(ET_EXEC))},
  };
  for (const auto& c : cases) {
    folder.WriteFile("damaged.shd", c.bytes);
    // A name from an earlier call has to be gone after a failure, so that a caller who ignores the
    // answer does not work with old names.
    std::vector<std::string> names{"stale"};
    EXPECT_FALSE(Atlas::ElfExportedSymbols(folder.Locator("damaged.shd"), names)) << c.what;
    EXPECT_TRUE(names.empty()) << c.what;
    EXPECT_FALSE(IsClassicShaderPlugIn(folder.Locator("damaged.shd"))) << c.what;
  }
}

TEST(ShaderLibraries, TheFilesBesideALibraryUseItsStem) {
  // The path need not exist: the names are made from the text alone. The last extension is
  // replaced and the dot left in the stem becomes an underscore, so "tile.old" turns into
  // "tile_old".
  const Atlas::FS_Locator file("/shaders/tile.old.shd");
  Atlas::FS_Locator resources, variance;
  MakeResourceFileRef(file, resources);
  MakeVarianceFileRef(file, variance);
  EXPECT_EQ(resources.PathString(), "/shaders/tile_old.rsc");
  EXPECT_EQ(resources.Kind(), Atlas::MakeFourCC("RSRC"));
  EXPECT_EQ(variance.PathString(), "/shaders/tile_old.var");
  EXPECT_EQ(variance.Kind(), Atlas::MakeFourCC("VARI"));
  FWDynamicString name;
  MakeShaderLibraryName(file, name);
  // The library's own name gets the same treatment but keeps its extension.
  EXPECT_EQ(std::string(name.Data(), name.Length()), "tile_old.shd");
}

TEST(ShaderLibraries, TheTemplateOfTheCheckerShaderWritesBackItsBytes) {
  ShaderParameterSet set;
  ASSERT_TRUE(ReadShaderParamTemplate(Shader("checker"), &set));
  ASSERT_EQ(set.Count(), 11);
  EXPECT_EQ(set.header1, Atlas::MakeFourCC("CHKR"));
  EXPECT_EQ(set.entries[8].whole[0], -2) << "'Offset' is signed";
  std::ifstream in(std::string(PLUGIN_HOST_SHADER_DIR) + "/checker.rsc", std::ios::binary);
  const std::string resources((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading and writing must mirror each other byte for byte. The written template is searched for
  // in the file because a resource file holds more than this one resource.
  Atlas::Strm_MemoryStream written;
  set.Write(written);
  const std::string bytes(reinterpret_cast<const char*>(written.Data()), written.Size());
  EXPECT_NE(resources.find(bytes), std::string::npos) << "the resource's own bytes";
  EXPECT_FALSE(ReadShaderParamTemplate(Shader("nolayers"), &set)) << "no resource file";
}

// A resource file cut anywhere gives no template, or the whole one: never a
// part of it, and no byte is read past the cut.
TEST(ShaderLibraries, ACutResourceFileGivesNoTemplate) {
  ShaderParameterSet whole;
  ASSERT_TRUE(ReadShaderParamTemplate(Shader("checker"), &whole));
  std::ifstream in(std::string(PLUGIN_HOST_SHADER_DIR) + "/checker.rsc", std::ios::binary);
  const std::string resources((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ScratchFolder folder;
  // No library is written under this name; the template is found through the path of the ".rsc"
  // file beside it.
  const Atlas::FS_Locator library = folder.Locator("cut.shd");
  folder.WriteFile("cut.rsc", resources);
  ShaderParameterSet copied;
  // Shows that the copy works uncut; otherwise the loop below would pass simply because nothing
  // could be read.
  ASSERT_TRUE(ReadShaderParamTemplate(library, &copied));
  ASSERT_EQ(copied, whole);
  // Tries each length from 0 to one byte short of the whole file, so a cut falls inside each field
  // once.
  for (std::size_t cut = 0; cut < resources.size(); ++cut) {
    folder.WriteFile("cut.rsc", resources.substr(0, cut));
    ShaderParameterSet set;
    if (ReadShaderParamTemplate(library, &set)) EXPECT_EQ(set, whole) << cut;
  }
  // The opposite damage: 4096 extra bytes at the end may be refused, but must not change the
  // template.
  folder.WriteFile("cut.rsc", resources + std::string(4096, '\xFF'));
  ShaderParameterSet longer;
  if (ReadShaderParamTemplate(library, &longer)) EXPECT_EQ(longer, whole);
}

// A target that accepts item 4 and refuses the others, keeping what it was last given.
class Dialog : public ShaderDialogTarget {
 public:
  bool ShaderItemChanged(std::int32_t item, void* data) override {
    changed = item;
    // The parameter hides the member of the same name, so this-> is needed.
    this->data = data;
    return item == 4;
  }
  std::int32_t changed = 0;
  void* data = nullptr;
};

TEST(ShaderLibraries, TheDialogCallbackReachesOnlyLiveShaderDialogs) {
  const std::uint32_t seti = Atlas::MakeFourCC("SETI");
  int notADialog = 0;
  EXPECT_EQ(ShaderDialogCallback(nullptr, seti, 4, nullptr), -100);
  // An address that belongs to no dialog gets the same answer as null, so the pointer must be
  // looked up before it is used as a dialog.
  EXPECT_EQ(ShaderDialogCallback(&notADialog, seti, 4, nullptr), -100);
  auto dialog = std::make_unique<Dialog>();
  // Turned into the base type first: what goes in as void* has to come back as the type it was,
  // and the callback knows ShaderDialogTarget, not Dialog.
  void* opaque = static_cast<ShaderDialogTarget*>(dialog.get());
  // The dialog is live but the selector is not 'SETI', which gives -101. Item 9 below reaches the
  // dialog and is refused by it, which gives -102.
  EXPECT_EQ(ShaderDialogCallback(opaque, Atlas::MakeFourCC("GETI"), 4, nullptr), -101);
  EXPECT_EQ(ShaderDialogCallback(opaque, seti, 9, nullptr), -102);
  EXPECT_EQ(ShaderDialogCallback(opaque, seti, 4, &notADialog), 0);
  EXPECT_EQ(dialog->data, &notADialog);
  // opaque keeps the old address on purpose. A target has to stop counting as live when it is
  // destroyed, or the next call would use freed memory.
  dialog.reset();
  EXPECT_EQ(ShaderDialogCallback(opaque, seti, 4, nullptr), -100) << "a closed dialog";
}

TEST(ShaderLibraries, AllocateAnswersNullInsteadOfRaising) {
  // A negative size must not be turned into a huge unsigned one or end in an exception; the caller
  // gets null and has to test for it.
  EXPECT_EQ(ShaderAllocate(-1), nullptr);
  void* block = ShaderAllocate(64);
  ASSERT_NE(block, nullptr);
  ShaderFree(block);
}

}  // namespace
