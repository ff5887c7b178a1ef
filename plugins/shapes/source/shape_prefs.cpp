// The settings new shapes start from, kept in the preferences folder as a
// flat big-endian sequence of the record's fields.
#include "plugins/shapes/source/shape_prefs.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "plugins/abi/host_api.h"

namespace {

// The kind sets both the width in the file and the stream call used. A colour has the width of an
// I32 but is packed byte by byte, so its four channels keep their places whatever the byte order
// of the machine.
enum class Kind : std::uint8_t { U8, I32, F64, Colour };
// The offset counts from the start of ShapeParams, and both the reader and the writer walk the
// same table, so they cannot disagree about the order.
struct Field {
  std::uint16_t offset;
  Kind kind;
};

// The stored fields in their order: every setting but triangulation, the
// grid values, the reserved fields and the channel handles.
constexpr Field kFields[] = {
    {32, Kind::U8}, {33, Kind::U8}, {34, Kind::U8}, {35, Kind::U8}, {36, Kind::U8}, {37, Kind::U8}, {38, Kind::U8},
    {39, Kind::U8}, {40, Kind::I32}, {44, Kind::I32}, {48, Kind::I32}, {52, Kind::I32}, {56, Kind::F64},
    {64, Kind::I32}, {68, Kind::I32}, {72, Kind::I32}, {76, Kind::I32}, {80, Kind::F64}, {88, Kind::Colour},
    {92, Kind::Colour}, {96, Kind::Colour},
    // plane
    {104, Kind::F64}, {112, Kind::F64}, {120, Kind::I32}, {124, Kind::I32}, {128, Kind::U8},
    // cube
    {136, Kind::F64}, {144, Kind::F64}, {152, Kind::F64}, {160, Kind::I32}, {164, Kind::I32},
    // cylinder
    {168, Kind::F64}, {176, Kind::F64}, {184, Kind::I32}, {188, Kind::I32}, {192, Kind::I32}, {196, Kind::I32},
    {200, Kind::U8}, {201, Kind::U8},
    // cone
    {208, Kind::F64}, {216, Kind::F64}, {224, Kind::I32}, {228, Kind::I32}, {232, Kind::I32}, {236, Kind::I32},
    {240, Kind::U8}, {241, Kind::U8},
    // sphere
    {248, Kind::F64}, {256, Kind::I32}, {260, Kind::I32}, {264, Kind::I32}, {268, Kind::I32}, {272, Kind::U8},
    {273, Kind::U8}, {274, Kind::U8},
    // torus
    {280, Kind::F64}, {288, Kind::F64}, {296, Kind::I32}, {300, Kind::I32}, {304, Kind::I32}, {308, Kind::I32},
    {312, Kind::U8},
    // tube
    {320, Kind::F64}, {328, Kind::F64}, {336, Kind::F64}, {344, Kind::I32}, {348, Kind::I32}, {352, Kind::I32},
    {356, Kind::I32}, {360, Kind::U8},
    // rock
    {368, Kind::F64}, {376, Kind::F64}, {384, Kind::I32}, {388, Kind::I32},
    // geodesic
    {392, Kind::F64}, {400, Kind::F64}, {408, Kind::I32}, {412, Kind::U8}, {413, Kind::U8}, {414, Kind::U8},
    {415, Kind::U8},
    // uniform polyhedron
    {416, Kind::F64}, {424, Kind::U8},
    // capsule
    {432, Kind::F64}, {440, Kind::F64}, {448, Kind::I32}, {452, Kind::I32}, {456, Kind::I32}, {460, Kind::I32},
    {464, Kind::U8}, {465, Kind::U8},
    // teapot, hemisphere angle
    {472, Kind::F64}, {480, Kind::I32}, {484, Kind::I32}, {488, Kind::F64},
    // super ellipse
    {504, Kind::F64}, {512, Kind::F64}, {520, Kind::F64}, {528, Kind::I32}, {532, Kind::I32}, {536, Kind::I32},
    {540, Kind::I32}, {544, Kind::U8}, {545, Kind::U8}, {546, Kind::U8},
    // non-uniform plane
    {552, Kind::F64}, {560, Kind::F64}, {568, Kind::I32}, {572, Kind::I32}, {576, Kind::I32}, {580, Kind::I32},
    {584, Kind::U8},
    // non-uniform cube
    {592, Kind::F64}, {600, Kind::F64}, {608, Kind::F64}, {616, Kind::I32}, {620, Kind::I32}, {624, Kind::I32},
    {628, Kind::I32}, {632, Kind::I32}, {636, Kind::I32},
};

// I32 and Colour share the last branch, so a new kind of another width needs its own case here.
// The plane block, for example, counts 8 + 8 + 4 + 4 + 1 = 25 bytes, although it spans 32 in the
// record, because padding is not stored.
constexpr std::size_t StoredBytes() {
  std::size_t n = 0;
  for (const Field& f : kFields) n += f.kind == Kind::U8 ? 1 : (f.kind == Kind::F64 ? 8 : 4);
  return n;
}
// Catches an entry added, dropped or given another width, but not two entries of equal width
// changing places, which would compile and misread existing files. Once a field is appended, older
// files are short and ReadShapePrefs rejects them.
static_assert(StoredBytes() == kShapePrefsSize);

constexpr char kPrefsName[] = "Gandry6Prefs";
constexpr char kPrefsExtension[] = "prf";
constexpr std::uint32_t kPrefsType = Atlas::MakeFourCC("pref");

// Asks for the length first and then for the text; an empty result means there is no usable path,
// and WriteShapePrefs gives up on it.
std::string PathOf(TW_FileRef file) {
  std::int32_t length = TW_GetFilePathNameSize(file);
  if (length <= 0) return {};
  // One byte more than the length leaves room for the terminator: a path of 20 characters gets a
  // buffer of 21, and room says 21.
  std::string path(std::size_t(length) + 1, '\0');
  std::int32_t room = length + 1;
  TW_GetFilePathName(file, path.data(), &room);
  // Cuts the string at its first zero byte, so that the spare bytes do not become part of the file
  // name.
  path.resize(std::strlen(path.c_str()));
  return path;
}

// Both references, or neither.
struct PrefsRefs {
  TW_DirectoryRef folder = TW_GetPreferencesDirectory();
  TW_FileRef file = nullptr;
  // Runs on every return, which is why the early exits below release nothing themselves. The
  // writer's second file reference and the streams are not covered and are released by hand.
  ~PrefsRefs() {
    if (file) TW_DestroyFileRef(file);
    if (folder) TW_DestroyDirectoryRef(folder);
  }
};

}  // namespace

bool ReadShapePrefs(ShapeParams* out) {
  PrefsRefs refs;
  if (!refs.folder) return false;
  refs.file = TW_MakeFileRef(refs.folder, kPrefsName, kPrefsType, kPrefsExtension);
  if (!refs.file) return false;
  TW_Stream stream = TW_OpenFileStream(refs.file, 0);
  if (!stream) return false;
  // Zeroed first because ShapeDefaultParams leaves some reserved bytes as it finds them, and the
  // whole record is copied out at the end.
  ShapeParams p{};
  ShapeDefaultParams(&p);
  auto* bytes = reinterpret_cast<unsigned char*>(&p);
  bool ok = true;
  for (const Field& f : kFields) {
    unsigned char* at = bytes + f.offset;
    switch (f.kind) {
      case Kind::U8: ok = TW_ReadUInt8(stream, at) == 0; break;
      // Multi-byte values pass through a local and memcpy, since the record is addressed as plain
      // bytes here; a failed read leaves the default in place.
      case Kind::I32: {
        std::int32_t v;
        ok = TW_ReadSInt32(stream, &v) == 0;
        if (ok) std::memcpy(at, &v, 4);
        break;
      }
      case Kind::F64: {
        double v;
        ok = TW_ReadFloat64(stream, &v) == 0;
        if (ok) std::memcpy(at, &v, 8);
        break;
      }
      case Kind::Colour: {
        std::uint32_t v;  // alpha, red, green, blue as a little-endian word
        ok = TW_ReadUInt32(stream, &v) == 0;
        // The lowest byte goes first: 0x11223344 gives alpha 0x44, red 0x33, green 0x22 and blue
        // 0x11. The writer packs them the same way.
        for (int i = 0; ok && i < 4; ++i) at[i] = std::uint8_t(v >> (8 * i));
        break;
      }
    }
    // The breaks above only leave the switch; this one ends the loop at the first failed read.
    if (!ok) break;
  }
  TW_CloseStream(stream);
  if (!ok) return false;  // a short or unreadable file counts for nothing
  // Not among the stored fields, so it is set here and does not depend on the defaults.
  p.triangulate = 0;
  // Replaces all 1048 bytes, so the caller's own channel handles and grid values are overwritten
  // too.
  std::memcpy(out, &p, sizeof p);
  return true;
}

std::int32_t WriteShapePrefs(const ShapeParams& p) {
  PrefsRefs refs;
  if (!refs.folder) return -1;
  refs.file = TW_MakeFileRef(refs.folder, kPrefsName, kPrefsType, kPrefsExtension);
  // Lies in the same folder as the final file, so the rename below stays within one file system.
  TW_FileRef temporary = TW_MakeFileRef(refs.folder, "Gandry6Prefs-new", kPrefsType, kPrefsExtension);
  const std::string finalPath = refs.file ? PathOf(refs.file) : std::string();
  const std::string temporaryPath = temporary ? PathOf(temporary) : std::string();
  // Opened only when both paths are known, because without them the finished file could be neither
  // measured nor moved.
  TW_Stream stream = temporary && !finalPath.empty() && !temporaryPath.empty() ? TW_OpenFileStream(temporary, 1) : nullptr;
  if (!stream) {
    if (temporary) TW_DestroyFileRef(temporary);
    return -1;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
  bool ok = true;
  for (const Field& f : kFields) {
    const unsigned char* at = bytes + f.offset;
    switch (f.kind) {
      case Kind::U8: ok = TW_WriteUInt8(stream, *at) == 0; break;
      case Kind::I32: {
        std::int32_t v;
        std::memcpy(&v, at, 4);
        ok = TW_WriteSInt32(stream, v) == 0;
        break;
      }
      case Kind::F64: {
        double v;
        std::memcpy(&v, at, 8);
        ok = TW_WriteFloat64(stream, v) == 0;
        break;
      }
      case Kind::Colour: {
        // The casts come before the shifts because a byte of 128 or more shifted by 24 does not
        // fit a signed int.
        const std::uint32_t v = at[0] | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
        ok = TW_WriteUInt32(stream, v) == 0;
        break;
      }
    }
    if (!ok) break;
  }
  TW_CloseStream(stream);
  // The stream may hold the last bytes until it is closed: the file's size
  // tells whether all of them reached the disk.
  std::error_code e;
  // file_size runs only if every write succeeded, and before e is tested. On an error it returns
  // the largest value of its type, which is not 533 either.
  ok = ok && std::filesystem::file_size(temporaryPath, e) == kShapePrefsSize && !e;
  if (ok) {
    // Replaces an existing file at the destination, so the old settings need no deleting first and
    // are still there if the move fails.
    std::filesystem::rename(temporaryPath, finalPath, e);
    ok = !e;
  }
  if (!ok) TW_DeleteFile(temporary);  // the old file stays as it was
  TW_DestroyFileRef(temporary);
  return ok ? 0 : -1;
}
