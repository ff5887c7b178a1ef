#pragma once
// The FACT records as the renderer holds them in memory, and their decoders.
//
// A decoder moves bytes from a source into a record, converting byte order
// and precision; it never interprets a field.  Each record code has three
// decoders: Read<code> from a buffered stream, ReadFile<code> from a file
// record at its current position, Unpack<code> from memory through a cursor.
// All three give the same record for the same bytes and leave the source
// exactly `length` bytes further on.  A record shorter than its full layout
// stops at the first step that no longer fits (a matrix or a group of values
// is read whole or not at all); the fields not reached keep what the
// destination held, so callers fill in the defaults first.
//
// Fields whose meaning belongs to the code that uses them are named by their
// stored offset.  A "32-bit value" is held as int32 with its bytes only
// reversed; a float field of that kind is read back with std::bit_cast.
//
// The variable records (SHAD data, GLEX/PORT, MORF) hold a count and a block
// from the memory manager that belongs to the record's owner.  A block the
// memory manager refused leaves the pointer null with the count kept, so the
// owner can tell a refusal from an empty record and report it.
#include <cstddef>
#include <cstdint>

#include "renderer/services/files/UFile.h"
#include "renderer/services/math/Matrix.h"
#include "renderer/services/math/ValueHelpers.h"

// Colour bytes as stored: alpha, red, green, blue.  Each colour of a decoded
// record starts on a 4-byte boundary.
struct alignas(4) ARGB {
  std::uint8_t alpha, red, green, blue;
};

// Sixteen 12-byte extended reals, held as doubles in the stored order.
struct XMatrix4 {
  double m[4][4];
  double* operator[](int row) { return m[row]; }
  const double* operator[](int row) const { return m[row]; }
};

using FactName = unsigned char[32];  // a counted string of at most 31 characters, as stored
using Double3 = double[3];
using Float3 = float[3];
using Value32x6 = std::int32_t[6];

// Encodings of the stored values.
enum FactEncoding : std::uint8_t {
  kFactInt16,     // 2 bytes big-endian -> int16
  kFactValue32,   // 4 bytes big-endian -> int32 or float
  kFactDouble,    // 8 bytes big-endian -> double
  kFactExtended,  // 12-byte extended real -> double
  kFactBytes,     // bytes copied as stored
};

// One step of a record's layout: a field, or a group read only as a whole.
struct FactStep {
  std::uint32_t memoryOffset;
  FactEncoding encoding;
  std::uint16_t count;  // values of the encoding (bytes for kFactBytes)
};

// X-lists of the fixed-layout records: (type, field, encoding, count), one step each.
#define FACT_GINF_FIELDS(F)                   \
  F(std::int32_t, value0, kFactValue32, 1)    \
  F(std::int32_t, value4, kFactValue32, 1)    \
  F(std::int32_t, value8, kFactValue32, 1)    \
  F(Value32x6, values12, kFactValue32, 6)     \
  F(std::uint32_t, infoFlags, kFactValue32, 1) \
  F(FactName, name, kFactBytes, 32)           \
  F(std::uint32_t, timeStamp, kFactValue32, 1) \
  F(std::int16_t, value76, kFactInt16, 1)     \
  F(XMatrix4, matrix1, kFactExtended, 16)     \
  F(XMatrix4, matrix2, kFactExtended, 16)     \
  F(XMatrix4, matrix3, kFactExtended, 16)     \
  F(XMatrix4, matrix4, kFactExtended, 16)     \
  F(std::int32_t, value846, kFactValue32, 1)  \
  F(std::int32_t, value850, kFactValue32, 1)  \
  F(std::int32_t, value854, kFactValue32, 1)

// The short group information: merged into 'GINF' by its reader.
#define FACT_GIMN_FIELDS(F)                    \
  F(Matrix4, matrix1, kFactDouble, 16)         \
  F(Value32x6, values12, kFactValue32, 6)      \
  F(std::uint32_t, infoFlags, kFactValue32, 1) \
  F(FactName, name, kFactBytes, 32)            \
  F(std::int32_t, value846, kFactValue32, 1)   \
  F(std::int32_t, value850, kFactValue32, 1)

#define FACT_GBLR_FIELDS(F)                \
  F(std::int32_t, value0, kFactValue32, 1) \
  F(std::int32_t, value4, kFactValue32, 1) \
  F(std::int32_t, value8, kFactValue32, 1) \
  F(XMatrix4, matrix, kFactExtended, 16)

#define FACT_GBMN_FIELDS(F)                \
  F(std::int32_t, value0, kFactValue32, 1) \
  F(std::int32_t, value4, kFactValue32, 1) \
  F(std::int32_t, value8, kFactValue32, 1) \
  F(Matrix4, matrix, kFactDouble, 16)

#define FACT_GOUT_FIELDS(F)                \
  F(std::int32_t, value0, kFactValue32, 1) \
  F(ARGB, colour4, kFactBytes, 4)          \
  F(float, real8, kFactValue32, 1)         \
  F(ARGB, colour12, kFactBytes, 4)         \
  F(float, real16, kFactValue32, 1)        \
  F(ARGB, colour20, kFactBytes, 4)         \
  F(float, real24, kFactValue32, 1)

#define FACT_GATR_FIELDS(F)                  \
  F(std::int16_t, flags0, kFactInt16, 1)     \
  F(ARGB, colour2, kFactBytes, 4)            \
  F(ARGB, colour6, kFactBytes, 4)            \
  F(ARGB, colour10, kFactBytes, 4)           \
  F(float, real14, kFactValue32, 1)          \
  F(ARGB, colour18, kFactBytes, 4)           \
  F(float, real22, kFactValue32, 1)          \
  F(ARGB, colour26, kFactBytes, 4)           \
  F(ARGB, colour30, kFactBytes, 4)           \
  F(std::int32_t, value34, kFactValue32, 1)  \
  F(std::int32_t, value38, kFactValue32, 1)  \
  F(ARGB, colour42, kFactBytes, 4)           \
  F(ARGB, colour46, kFactBytes, 4)           \
  F(float, real50, kFactValue32, 1)          \
  F(float, real54, kFactValue32, 1)          \
  F(float, real58, kFactValue32, 1)          \
  F(float, real62, kFactValue32, 1)          \
  F(float, real66, kFactValue32, 1)          \
  F(float, real70, kFactValue32, 1)          \
  F(float, real74, kFactValue32, 1)          \
  F(std::int16_t, flags78, kFactInt16, 1)    \
  F(ARGB, colour80, kFactBytes, 4)           \
  F(float, real84, kFactValue32, 1)          \
  F(ARGB, colour88, kFactBytes, 4)           \
  F(std::int32_t, value92, kFactValue32, 1)  \
  F(std::int32_t, value96, kFactValue32, 1)  \
  F(std::int32_t, value100, kFactValue32, 1) \
  F(std::int32_t, value104, kFactValue32, 1) \
  F(std::int32_t, value108, kFactValue32, 1) \
  F(std::int32_t, value112, kFactValue32, 1) \
  F(float, real116, kFactValue32, 1)         \
  F(std::int32_t, value120, kFactValue32, 1) \
  F(std::int32_t, value124, kFactValue32, 1) \
  F(std::int32_t, value128, kFactValue32, 1) \
  F(std::int32_t, int132, kFactValue32, 1)   \
  F(float, real136, kFactValue32, 1)         \
  F(std::int32_t, value140, kFactValue32, 1) \
  F(std::int32_t, int144, kFactValue32, 1)   \
  F(float, real148, kFactValue32, 1)         \
  F(std::int32_t, value152, kFactValue32, 1) \
  F(float, real156, kFactValue32, 1)         \
  F(float, real160, kFactValue32, 1)         \
  F(float, real164, kFactValue32, 1)         \
  F(std::int32_t, value168, kFactValue32, 1) \
  F(ARGB, colour172, kFactBytes, 4)          \
  F(float, real176, kFactValue32, 1)         \
  F(float, real180, kFactValue32, 1)         \
  F(float, real184, kFactValue32, 1)         \
  F(std::int32_t, value188, kFactValue32, 1) \
  F(float, real192, kFactValue32, 1)         \
  F(ARGB, colour196, kFactBytes, 4)          \
  F(float, real200, kFactValue32, 1)         \
  F(float, real204, kFactValue32, 1)         \
  F(float, real208, kFactValue32, 1)         \
  F(std::int32_t, value212, kFactValue32, 1) \
  F(float, real216, kFactValue32, 1)         \
  F(float, real220, kFactValue32, 1)         \
  F(float, real224, kFactValue32, 1)         \
  F(float, real228, kFactValue32, 1)         \
  F(float, real232, kFactValue32, 1)         \
  F(float, real236, kFactValue32, 1)         \
  F(float, real240, kFactValue32, 1)         \
  F(float, real244, kFactValue32, 1)         \
  F(std::int32_t, value248, kFactValue32, 1) \
  F(float, real252, kFactValue32, 1)         \
  F(float, real256, kFactValue32, 1)

#define FACT_TMAP_FIELDS(F)                    \
  F(std::int16_t, value0, kFactInt16, 1)       \
  F(std::int16_t, value2, kFactInt16, 1)       \
  F(FactName, name4, kFactBytes, 32)           \
  F(std::int16_t, value36, kFactInt16, 1)      \
  F(FactName, name38, kFactBytes, 32)          \
  F(XMatrix4, matrix1, kFactExtended, 16)      \
  F(FactName, name262, kFactBytes, 32)         \
  F(SRect, rect294, kFactInt16, 4)             \
  F(Double3, triple302, kFactExtended, 3)      \
  F(Double3, triple338, kFactExtended, 3)      \
  F(std::int32_t, int374, kFactValue32, 1)     \
  F(FactName, name378, kFactBytes, 32)         \
  F(double, real410, kFactExtended, 1)         \
  F(XMatrix4, matrix2, kFactExtended, 16)      \
  F(std::int32_t, int614, kFactValue32, 1)     \
  F(std::int32_t, value618, kFactValue32, 1)   \
  F(float, real622, kFactValue32, 1)           \
  F(std::int16_t, value626, kFactInt16, 1)     \
  F(Double3, triple628, kFactExtended, 3)      \
  F(Double3, triple664, kFactExtended, 3)      \
  F(Double3, triple700, kFactExtended, 3)      \
  F(Double3, triple736, kFactExtended, 3)      \
  F(Double3, triple772, kFactExtended, 3)      \
  F(Double3, triple808, kFactExtended, 3)      \
  F(Double3, triple844, kFactExtended, 3)      \
  F(Double3, triple880, kFactExtended, 3)      \
  F(Double3, triple916, kFactExtended, 3)      \
  F(Double3, triple952, kFactExtended, 3)

// The short texture map: merged into 'TMAP' by its reader when complete.
#define FACT_TMMN_FIELDS(F)                  \
  F(std::int16_t, value0, kFactInt16, 1)     \
  F(std::int16_t, value2, kFactInt16, 1)     \
  F(std::int16_t, value36, kFactInt16, 1)    \
  F(Matrix4, matrix1, kFactDouble, 16)       \
  F(SRect, rect294, kFactInt16, 4)           \
  F(Float3, triple302, kFactValue32, 3)      \
  F(Float3, triple338, kFactValue32, 3)      \
  F(std::int32_t, int374, kFactValue32, 1)   \
  F(float, real410, kFactValue32, 1)         \
  F(Matrix3, matrix2, kFactDouble, 9)        \
  F(std::int32_t, int614, kFactValue32, 1)   \
  F(float, real622, kFactValue32, 1)         \
  F(std::int16_t, value626, kFactInt16, 1)

// The fixed part of a shader attachment; shader data of dataLength bytes follows.
#define FACT_SHAD_FIELDS(F)                  \
  F(RMatrix4, matrix, kFactValue32, 16)      \
  F(float, real64, kFactValue32, 1)          \
  F(float, real68, kFactValue32, 1)          \
  F(std::int32_t, value72, kFactValue32, 1)  \
  F(std::int32_t, value76, kFactValue32, 1)  \
  F(std::uint32_t, dataLength, kFactValue32, 1)

#define FACT_DECLARE_FIELD(type, field, encoding, count) type field;
struct GINFRecord { FACT_GINF_FIELDS(FACT_DECLARE_FIELD) };
struct GIMNRecord { FACT_GIMN_FIELDS(FACT_DECLARE_FIELD) };
struct GBLRRecord { FACT_GBLR_FIELDS(FACT_DECLARE_FIELD) };
struct GBMNRecord { FACT_GBMN_FIELDS(FACT_DECLARE_FIELD) };
struct GOUTRecord { FACT_GOUT_FIELDS(FACT_DECLARE_FIELD) };
struct GATRRecord { FACT_GATR_FIELDS(FACT_DECLARE_FIELD) };  // also 'TATR'
struct TMAPRecord { FACT_TMAP_FIELDS(FACT_DECLARE_FIELD) };  // also reflection maps
struct TMMNRecord { FACT_TMMN_FIELDS(FACT_DECLARE_FIELD) };
struct SHADRecord {
  FACT_SHAD_FIELDS(FACT_DECLARE_FIELD)
  unsigned char* data;  // dataLength bytes, or null
};
#undef FACT_DECLARE_FIELD

// Light exclusion list and light portal: the whole record as stored.
struct GLEXRecord {
  std::uint32_t length;
  unsigned char* data;  // length bytes, or null
};

struct MORFEntry {
  float weight;
  float blurWeight;
  std::int32_t fileIndex;           // index in the control file's file-name table
  std::int32_t coordinateOffset;    // of the morph target's coordinate chunk in that file
  // Of its normal chunk; 0 for a target without normals (the animation
  // program writes 0 then), which the morph step takes as "no normal chunk".
  std::int32_t normalOffset;
};

struct MORFRecord {
  std::int32_t count;
  MORFEntry* entries;  // count entries, or null
};

// The full stored sizes, which callers use as caps.
constexpr std::int64_t kGINFSize = 858, kGIMNSize = 196, kGBLRSize = 204, kGBMNSize = 140, kGOUTSize = 28,
                       kGATRSize = 260, kTMAPSize = 988, kTMMNSize = 256, kSHADFixedSize = 84;

// Defaults.
void InitGINF(GINFRecord* r);
void InitGBLR(GBLRRecord* r);
void InitGATR(GATRRecord* r);
void InitTMAP(TMAPRecord* r);
void InitGOUT(GOUTRecord* r);
void XMatrix4ToMatrix4(const XMatrix4* source, Matrix4* destination);
void Matrix4ToXMatrix4(const Matrix4* source, XMatrix4* destination);

// The 12-byte extended real (sign, 15-bit exponent, two unused bytes, 64-bit
// mantissa with explicit integer bit), bytes in stored order, as a double.
double ConvertFloat12To8(const unsigned char bytes[12]);

// Decoder triplets.
#define FACT_DECLARE_DECODERS(code, Record, Length)                        \
  void Read##code(UFFileRec* stream, Record* record, Length length);       \
  void ReadFile##code(UFFileRec* file, Record* record, Length length);     \
  void Unpack##code(const unsigned char** cursor, Record* record, Length length);
FACT_DECLARE_DECODERS(GINF, GINFRecord, std::int64_t)
FACT_DECLARE_DECODERS(GIMN, GIMNRecord, std::int64_t)
FACT_DECLARE_DECODERS(GBLR, GBLRRecord, std::int64_t)
FACT_DECLARE_DECODERS(GBMN, GBMNRecord, std::int64_t)
FACT_DECLARE_DECODERS(GOUT, GOUTRecord, std::int64_t)
FACT_DECLARE_DECODERS(GATR, GATRRecord, std::int64_t)
FACT_DECLARE_DECODERS(TMAP, TMAPRecord, std::int64_t)
FACT_DECLARE_DECODERS(TMMN, TMMNRecord, std::int64_t)
// Sets the defaults itself before decoding.
FACT_DECLARE_DECODERS(SHAD, SHADRecord, std::int64_t)
FACT_DECLARE_DECODERS(GLEX, GLEXRecord, std::uint32_t)
FACT_DECLARE_DECODERS(MORF, MORFRecord, std::int64_t)
#undef FACT_DECLARE_DECODERS

// Value readers; they make no length checks.  Four-character codes are held
// as Atlas::FourCC values (first character most significant).
std::uint32_t ReadType(UFFileRec* stream);
void WriteType(UFFileRec* stream, std::uint32_t code);
void ReadCoordinate(UFFileRec* stream, float xyz[3]);
void ReadDCoordinate(UFFileRec* stream, double xyz[3]);
void ReadRMatrix3(UFFileRec* stream, RMatrix3* m);
void ReadMatrix4(UFFileRec* stream, Matrix4* m);
void WriteMatrix4(UFFileRec* stream, const Matrix4* m);
void ReadSRect(UFFileRec* stream, SRect* r);
void ReadImageHeader(UFFileRec* stream, std::int16_t* kind, std::int32_t* value);
void ReadFileImageHeader(UFFileRec* file, std::int16_t* kind, std::int32_t* value);

struct ImageFrameRecord {
  std::int32_t value0;
  SRect rect4;
  std::uint8_t byte12, byte13;
  SRect rect14;
  std::uint8_t byte22, byte23;
  std::int32_t value24;
  std::int16_t value28, value30;
};
void ReadImageFrame(UFFileRec* stream, ImageFrameRecord* frame);

void UnpackBlockForward(const unsigned char** cursor, void* destination, std::uint32_t n);
void UnpackBlockBackward(const unsigned char** cursor, void* destination, std::uint32_t n);
void UnpackMatrix4(const unsigned char** cursor, Matrix4* m);
void UnpackMatrix3(const unsigned char** cursor, Matrix3* m);
void UnpackRMatrix4(const unsigned char** cursor, RMatrix4* m);
void UnpackXMatrix4(const unsigned char** cursor, XMatrix4* m);
