/*
 * Reads the section headers of an ELF file, finds the dynamic symbol table and the string table it
 * links to, and collects the names defined there. Each offset and size taken from the file is
 * compared with the file's length before it is used to allocate or read. Names are added only
 * after both tables have been loaded, so a false result leaves the list empty.
 */
#include "base/files/elf_symbols.h"

#include <elf.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/files/fs_actions.h"

namespace Atlas {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads size bytes at an offset that the file is known to hold.
bool ReadAt(std::FILE* f, std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize, void* out) {
  // Subtracting avoids a sum that could wrap around. With a file of 100 bytes and offset 90, a
  // size of 20 fails because only 10 remain.
  if (offset > fileSize || size > fileSize - offset) return false;
  if (std::fseek(f, long(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, std::size_t(size), f) == size;
}

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

}  // namespace

bool ElfExportedSymbols(const FS_Locator& file, std::vector<std::string>& out) {
  out.clear();
  // A pipe or device at the name would hold the caller up.
  if (!FS_IsRegularFile(file)) return false;
  File f(std::fopen(file.PathString().c_str(), "rb"));
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  const long end = std::ftell(f.get());
  if (end < 0) return false;
  const std::uint64_t size = std::uint64_t(end);

  Elf64_Ehdr header;
  if (!ReadAt(f.get(), 0, sizeof header, size, &header)) return false;
  // The structures are read straight into memory without swapping bytes, so class, byte order and
  // section header size must match this machine's Elf64 types.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != (kLittleEndian ? ELFDATA2LSB : ELFDATA2MSB) || header.e_type != ET_DYN ||
      header.e_shentsize != sizeof(Elf64_Shdr))
    return false;
  const std::uint64_t sections = header.e_shnum;
  // Dividing the space left limits the count before the vector is allocated: 640 bytes after
  // e_shoff allow at most 10 headers of 64 bytes.
  if (sections == 0 || header.e_shoff > size || sections > (size - header.e_shoff) / sizeof(Elf64_Shdr)) return false;
  std::vector<Elf64_Shdr> table(sections);
  if (!ReadAt(f.get(), header.e_shoff, sections * sizeof(Elf64_Shdr), size, table.data())) return false;

  const auto symbols = std::find_if(table.begin(), table.end(), [](const Elf64_Shdr& s) { return s.sh_type == SHT_DYNSYM; });
  if (symbols == table.end()) return true;  // a library that exports nothing
  // sh_link is an index into the section table and must be in range before it is used below.
  if (symbols->sh_link >= sections || symbols->sh_entsize != sizeof(Elf64_Sym)) return false;
  const Elf64_Shdr& strings = table[symbols->sh_link];
  if (strings.sh_type != SHT_STRTAB) return false;

  // Both tables are bounded by the file before they are read.
  if (symbols->sh_offset > size || symbols->sh_size > size - symbols->sh_offset || strings.sh_offset > size ||
      strings.sh_size > size - strings.sh_offset)
    return false;
  std::vector<Elf64_Sym> entries(symbols->sh_size / sizeof(Elf64_Sym));
  // The extra zero ends a last name that has no terminator in the file.
  std::vector<char> names(strings.sh_size + 1, '\0');
  if (!ReadAt(f.get(), symbols->sh_offset, entries.size() * sizeof(Elf64_Sym), size, entries.data()) ||
      !ReadAt(f.get(), strings.sh_offset, strings.sh_size, size, names.data()))
    return false;
  for (const Elf64_Sym& s : entries) {
    const unsigned binding = ELF64_ST_BIND(s.st_info);
    // Undefined symbols are those the library imports, and local ones cannot be linked from
    // outside, so neither counts as an export.
    if (s.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
    if (s.st_name >= strings.sh_size) continue;
    out.emplace_back(names.data() + s.st_name);  // the copy ends at the added zero at the latest
  }
  return true;
}

bool ElfExports(const FS_Locator& file, const std::vector<const char*>& names, std::vector<bool>& out) {
  // Filled before the file is read, so even on failure out has one entry, false, for each name.
  out.assign(names.size(), false);
  std::vector<std::string> exported;
  if (!ElfExportedSymbols(file, exported)) return false;
  for (std::size_t i = 0; i < names.size(); ++i)
    out[i] = std::find(exported.begin(), exported.end(), names[i]) != exported.end();
  return true;
}

}  // namespace Atlas
