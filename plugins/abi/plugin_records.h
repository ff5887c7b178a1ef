#pragma once
// The plug-in protocol as both sides see it: the entry and callback
// signatures, the call header, the records of the entry selectors and the
// blocks of the host callbacks, and the codes.  No code lives here: the host,
// the kit, the renderer and every plug-in include it alone.
//
// Records are plain memory in the machine's byte order; a four-character code
// is a 32-bit integer whose first character is the most significant byte.
// Counted strings are a length byte and up to 255 bytes of UTF-8.
//
// Layout on a 64-bit process: the six header fields, the refcon, every pointer
// and every object id take 8 bytes, 8-aligned; other fields keep their width,
// order and natural alignment; records end on a multiple of 8.  A block size
// is a 32-bit value in the low half of an 8-byte field.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "base/fourcc.h"

static_assert(sizeof(void*) == 8, "the plug-in records are laid out for 64-bit processes");
static_assert(std::endian::native == std::endian::little, "block sizes sit in the low half of their fields");

// entry(selector, record size, record): the low 16 bits of the result are
// the answer, a signed error code.  Plug-ins of the kit export it as "Main".
using PlugInEntryProc = std::int32_t (*)(std::uint32_t selector, std::uint32_t size, void* record);
// callback(code, block size, block), answering a signed 16-bit code.
using HostCallbackProc = std::int32_t (*)(std::uint32_t code, std::uint32_t size, void* block);

// A counted string of 256 bytes: length, then the text.
using PlugInCountedString = std::uint8_t[256];

// ---------------------------------------------------------------- codes

// Entry selectors.
inline constexpr std::uint32_t kPlugIn_CHEK = Atlas::MakeFourCC("CHEK");
inline constexpr std::uint32_t kPlugIn_INIT = Atlas::MakeFourCC("INIT");
inline constexpr std::uint32_t kPlugIn_FINI = Atlas::MakeFourCC("FINI");
inline constexpr std::uint32_t kPlugIn_INFO = Atlas::MakeFourCC("INFO");
inline constexpr std::uint32_t kPlugIn_DESC = Atlas::MakeFourCC("DESC");
inline constexpr std::uint32_t kPlugIn_INTF = Atlas::MakeFourCC("INTF");
inline constexpr std::uint32_t kPlugIn_ICHN = Atlas::MakeFourCC("ICHN");
inline constexpr std::uint32_t kPlugIn_FCHN = Atlas::MakeFourCC("FCHN");
inline constexpr std::uint32_t kPlugIn_UCHN = Atlas::MakeFourCC("UCHN");
inline constexpr std::uint32_t kPlugIn_LCHN = Atlas::MakeFourCC("LCHN");
inline constexpr std::uint32_t kPlugIn_SETF = Atlas::MakeFourCC("SETF");
inline constexpr std::uint32_t kPlugIn_GENF = Atlas::MakeFourCC("GENF");
inline constexpr std::uint32_t kPlugIn_SETM = Atlas::MakeFourCC("SETM");
inline constexpr std::uint32_t kPlugIn_GENM = Atlas::MakeFourCC("GENM");
inline constexpr std::uint32_t kPlugIn_PINF = Atlas::MakeFourCC("PINF");
inline constexpr std::uint32_t kPlugIn_ABOU = Atlas::MakeFourCC("ABOU");
inline constexpr std::uint32_t kPlugIn_GATR = Atlas::MakeFourCC("GATR");
inline constexpr std::uint32_t kPlugIn_GBLR = Atlas::MakeFourCC("GBLR");
inline constexpr std::uint32_t kPlugIn_GINF = Atlas::MakeFourCC("GINF");
inline constexpr std::uint32_t kPlugIn_BMAP = Atlas::MakeFourCC("BMAP");
inline constexpr std::uint32_t kPlugIn_TMAP = Atlas::MakeFourCC("TMAP");
inline constexpr std::uint32_t kPlugIn_RMAP = Atlas::MakeFourCC("RMAP");

// Host callback codes.
inline constexpr std::uint32_t kHost_AARF = Atlas::MakeFourCC("AARF");
inline constexpr std::uint32_t kHost_AARV = Atlas::MakeFourCC("AARV");
inline constexpr std::uint32_t kHost_ACHF = Atlas::MakeFourCC("ACHF");
inline constexpr std::uint32_t kHost_ACHK = Atlas::MakeFourCC("ACHK");
inline constexpr std::uint32_t kHost_ACHN = Atlas::MakeFourCC("ACHN");
inline constexpr std::uint32_t kHost_ADDF = Atlas::MakeFourCC("ADDF");
inline constexpr std::uint32_t kHost_ADDG = Atlas::MakeFourCC("ADDG");
inline constexpr std::uint32_t kHost_ADDV = Atlas::MakeFourCC("ADDV");
inline constexpr std::uint32_t kHost_ALOC = Atlas::MakeFourCC("ALOC");
inline constexpr std::uint32_t kHost_AOBJ = Atlas::MakeFourCC("AOBJ");
inline constexpr std::uint32_t kHost_BACK = Atlas::MakeFourCC("BACK");
inline constexpr std::uint32_t kHost_BATR = Atlas::MakeFourCC("BATR");
inline constexpr std::uint32_t kHost_BMAP = Atlas::MakeFourCC("BMAP");
inline constexpr std::uint32_t kHost_CCHN = Atlas::MakeFourCC("CCHN");
inline constexpr std::uint32_t kHost_CFIG = Atlas::MakeFourCC("CFIG");
inline constexpr std::uint32_t kHost_CHEK = Atlas::MakeFourCC("CHEK");
inline constexpr std::uint32_t kHost_CPYG = Atlas::MakeFourCC("CPYG");
inline constexpr std::uint32_t kHost_CREA = Atlas::MakeFourCC("CREA");
inline constexpr std::uint32_t kHost_DCHF = Atlas::MakeFourCC("DCHF");
inline constexpr std::uint32_t kHost_DCHK = Atlas::MakeFourCC("DCHK");
inline constexpr std::uint32_t kHost_DCHN = Atlas::MakeFourCC("DCHN");
inline constexpr std::uint32_t kHost_DELG = Atlas::MakeFourCC("DELG");
inline constexpr std::uint32_t kHost_DUPG = Atlas::MakeFourCC("DUPG");
inline constexpr std::uint32_t kHost_EXUV = Atlas::MakeFourCC("EXUV");
inline constexpr std::uint32_t kHost_FREE = Atlas::MakeFourCC("FREE");
inline constexpr std::uint32_t kHost_GARF = Atlas::MakeFourCC("GARF");
inline constexpr std::uint32_t kHost_GARV = Atlas::MakeFourCC("GARV");
inline constexpr std::uint32_t kHost_GATR = Atlas::MakeFourCC("GATR");
inline constexpr std::uint32_t kHost_GBLR = Atlas::MakeFourCC("GBLR");
inline constexpr std::uint32_t kHost_GCHF = Atlas::MakeFourCC("GCHF");
inline constexpr std::uint32_t kHost_GCHI = Atlas::MakeFourCC("GCHI");
inline constexpr std::uint32_t kHost_GCHK = Atlas::MakeFourCC("GCHK");
inline constexpr std::uint32_t kHost_GCHN = Atlas::MakeFourCC("GCHN");
inline constexpr std::uint32_t kHost_GETF = Atlas::MakeFourCC("GETF");
inline constexpr std::uint32_t kHost_GETG = Atlas::MakeFourCC("GETG");
inline constexpr std::uint32_t kHost_GETV = Atlas::MakeFourCC("GETV");
inline constexpr std::uint32_t kHost_GETW = Atlas::MakeFourCC("GETW");
inline constexpr std::uint32_t kHost_GINF = Atlas::MakeFourCC("GINF");
inline constexpr std::uint32_t kHost_GLMT = Atlas::MakeFourCC("GLMT");
inline constexpr std::uint32_t kHost_GLNK = Atlas::MakeFourCC("GLNK");
inline constexpr std::uint32_t kHost_GNAM = Atlas::MakeFourCC("GNAM");
inline constexpr std::uint32_t kHost_KOBJ = Atlas::MakeFourCC("KOBJ");
inline constexpr std::uint32_t kHost_MFRE = Atlas::MakeFourCC("MFRE");
inline constexpr std::uint32_t kHost_MMAL = Atlas::MakeFourCC("MMAL");
inline constexpr std::uint32_t kHost_NCHI = Atlas::MakeFourCC("NCHI");
inline constexpr std::uint32_t kHost_OSYN = Atlas::MakeFourCC("OSYN");
inline constexpr std::uint32_t kHost_PCHN = Atlas::MakeFourCC("PCHN");
inline constexpr std::uint32_t kHost_PFRE = Atlas::MakeFourCC("PFRE");
inline constexpr std::uint32_t kHost_PIRQ = Atlas::MakeFourCC("PIRQ");
inline constexpr std::uint32_t kHost_PMAL = Atlas::MakeFourCC("PMAL");
inline constexpr std::uint32_t kHost_RCHN = Atlas::MakeFourCC("RCHN");
inline constexpr std::uint32_t kHost_RMAP = Atlas::MakeFourCC("RMAP");
inline constexpr std::uint32_t kHost_RSET = Atlas::MakeFourCC("RSET");
inline constexpr std::uint32_t kHost_SCHK = Atlas::MakeFourCC("SCHK");
inline constexpr std::uint32_t kHost_SCHN = Atlas::MakeFourCC("SCHN");
inline constexpr std::uint32_t kHost_SLNK = Atlas::MakeFourCC("SLNK");
inline constexpr std::uint32_t kHost_SNAM = Atlas::MakeFourCC("SNAM");
inline constexpr std::uint32_t kHost_STAT = Atlas::MakeFourCC("STAT");
inline constexpr std::uint32_t kHost_SYNC = Atlas::MakeFourCC("SYNC");
inline constexpr std::uint32_t kHost_TATR = Atlas::MakeFourCC("TATR");
inline constexpr std::uint32_t kHost_TINF = Atlas::MakeFourCC("TINF");
inline constexpr std::uint32_t kHost_TMAP = Atlas::MakeFourCC("TMAP");
inline constexpr std::uint32_t kHost_TOBJ = Atlas::MakeFourCC("TOBJ");
inline constexpr std::uint32_t kHost_UOBJ = Atlas::MakeFourCC("UOBJ");
inline constexpr std::uint32_t kHost_VERS = Atlas::MakeFourCC("VERS");

// Host kinds answered to 'CREA'.
inline constexpr std::uint32_t kHostKindAnimator = Atlas::MakeFourCC("TWAM");
inline constexpr std::uint32_t kHostKindRenderer = Atlas::MakeFourCC("TWAR");

// Error codes: 0 to 8 shared by every plug-in, 9 and up a plug-in's own,
// 10000 to 11002 answered by host callbacks.
enum PlugInError : std::int16_t {
  kPlugInNoErr = 0,
  kPlugInMemoryErr = 1,
  kPlugInUnsupportedErr = 2,
  kPlugInBadRecordErr = 3,
  kPlugInCanceledErr = 4,
  kPlugInSequenceErr = 5,
  kPlugInResourceErr = 6,
  kPlugInFeatureErr = 8,
  kPlugInFirstOwnErr = 9,
  kHostChannelNotCreatedErr = 10000,
  kHostValueTypeErr = 10001,
  kHostNoSuchChannelErr = 10002,
  kHostKeyTimesErr = 10003,
  kHostKeyTimesExceptionErr = 10004,
  kHostChannelLockedErr = 10005,
  kHostGeometryMemoryErr = 11000,
  kHostNoGeometryErr = 11002,
};

// ---------------------------------------------------------------- entry records

// The six fields every call record starts with, a snapshot of the instance:
// after 'ALOC' the plug-in uses the pointers and sizes that callback answered.
struct PlugInCallHeader {
  void* data;                   // the main data block, null when empty
  std::int32_t dataSize;        // low half of its 8-byte field
  std::int32_t dataSizeHigh;    // 0
  void* secondData;
  std::int32_t secondSize;
  std::int32_t secondSizeHigh;  // 0
  HostCallbackProc callback;    // the host callback of this instance
  void* refcon;                 // the instance; first field of every callback block
};
static_assert(sizeof(PlugInCallHeader) == 48);
static_assert(offsetof(PlugInCallHeader, dataSize) == 8);
static_assert(offsetof(PlugInCallHeader, secondData) == 16);
static_assert(offsetof(PlugInCallHeader, secondSize) == 24);
static_assert(offsetof(PlugInCallHeader, callback) == 32);
static_assert(offsetof(PlugInCallHeader, refcon) == 40);

// 'INIT', 'FINI', 'INTF', 'ABOU': the header alone.
struct PlugInPlainRecord {
  PlugInCallHeader header;
};
static_assert(sizeof(PlugInPlainRecord) == 48);

// 'CHEK': does the plug-in handle the selector?  0 or 2 mean yes.
struct PlugInCheckRecord {
  PlugInCallHeader header;
  std::uint32_t selector;
  std::uint32_t reserved;
};
static_assert(sizeof(PlugInCheckRecord) == 56);
static_assert(offsetof(PlugInCheckRecord, selector) == 48);

// 'INFO': the host presets the id to '????'.
struct PlugInInfoRecord {
  PlugInCallHeader header;
  std::uint32_t id;
  std::uint32_t version;
  PlugInCountedString name;
  PlugInCountedString rights;
  PlugInCountedString author;
  PlugInCountedString description;
  std::uint32_t flags;  // capability bits 0-4; 28-30 notices and dialog; 31 not to be collected
  std::uint32_t reserved;
};
static_assert(sizeof(PlugInInfoRecord) == 1088);
static_assert(offsetof(PlugInInfoRecord, id) == 48);
static_assert(offsetof(PlugInInfoRecord, version) == 52);
static_assert(offsetof(PlugInInfoRecord, name) == 56);
static_assert(offsetof(PlugInInfoRecord, rights) == 312);
static_assert(offsetof(PlugInInfoRecord, author) == 568);
static_assert(offsetof(PlugInInfoRecord, description) == 824);
static_assert(offsetof(PlugInInfoRecord, flags) == 1080);

// 'DESC': the text of an error code, filled by the plug-in.
struct PlugInDescRecord {
  PlugInCallHeader header;
  std::int32_t code;
  PlugInCountedString text;
  std::uint8_t reserved[4];
};
static_assert(sizeof(PlugInDescRecord) == 312);
static_assert(offsetof(PlugInDescRecord, code) == 48);
static_assert(offsetof(PlugInDescRecord, text) == 52);

// ---------------------------------------------------------------- callback blocks

// Every block starts with the refcon of the call header.
struct HostCallbackBlock {
  void* refcon;
};
static_assert(sizeof(HostCallbackBlock) == 8);

// 'CHEK': is a callback code supported?
struct HostCheckBlock {
  void* refcon;
  std::uint32_t code;
  std::uint32_t reserved;
};
static_assert(sizeof(HostCheckBlock) == 16);
static_assert(offsetof(HostCheckBlock, code) == 8);

// 'CREA': the host's kind (out).
struct HostCreatorBlock {
  void* refcon;
  std::uint32_t kind;
  std::uint32_t reserved;
};
static_assert(sizeof(HostCreatorBlock) == 16);
static_assert(offsetof(HostCreatorBlock, kind) == 8);

// 'VERS': the host's version record (all out).
struct HostVersionBlock {
  void* refcon;
  std::int32_t version;
  std::uint32_t words[3];
  std::uint8_t text[32];  // counted string
  std::uint32_t region;
  std::uint32_t reserved;
};
static_assert(sizeof(HostVersionBlock) == 64);
static_assert(offsetof(HostVersionBlock, version) == 8);
static_assert(offsetof(HostVersionBlock, words) == 12);
static_assert(offsetof(HostVersionBlock, text) == 24);
static_assert(offsetof(HostVersionBlock, region) == 56);

// 'BACK': 1 resumes the change queue, anything else suspends it.
struct HostBackBlock {
  void* refcon;
  std::int32_t resume;
  std::int32_t reserved;
};
static_assert(sizeof(HostBackBlock) == 16);

// 'CFIG': two words the host does not read.
struct HostConfigBlock {
  void* refcon;
  std::int32_t first;
  std::int32_t second;
};
static_assert(sizeof(HostConfigBlock) == 16);

// 'DUPG': a transformed copy of a group (the animation program answers 8).
struct HostDuplicateGroupBlock {
  void* refcon;
  void* group;
  void* newGroup;  // out
  double transform[16];
  double blurTransform[16];
};
static_assert(sizeof(HostDuplicateGroupBlock) == 280);
static_assert(offsetof(HostDuplicateGroupBlock, transform) == 24);
static_assert(offsetof(HostDuplicateGroupBlock, blurTransform) == 152);

// 'STAT': progress and cancel.  The plug-in passes the same block on every
// call of one operation: the host keeps its next update time in it.
struct HostStatusBlock {
  void* refcon;
  float fraction;
  PlugInCountedString secondLine;
  PlugInCountedString firstLine;
  std::int32_t minimum;
  std::int32_t maximum;
  std::int32_t current;
  std::uint32_t nextUpdate;  // ticks, host-owned; 0 at the first call
};
static_assert(sizeof(HostStatusBlock) == 544);
static_assert(offsetof(HostStatusBlock, fraction) == 8);
static_assert(offsetof(HostStatusBlock, secondLine) == 12);
static_assert(offsetof(HostStatusBlock, firstLine) == 268);
static_assert(offsetof(HostStatusBlock, minimum) == 524);
static_assert(offsetof(HostStatusBlock, maximum) == 528);
static_assert(offsetof(HostStatusBlock, current) == 532);
static_assert(offsetof(HostStatusBlock, nextUpdate) == 536);

// 'ALOC': resizes the two data blocks of the instance.  A pointer is written
// back only for a block whose size changed.
struct HostAllocBlock {
  void* refcon;
  void* data;                // out
  std::int32_t dataSize;     // wanted
  std::int32_t dataSizeHigh;
  void* secondData;          // out
  std::int32_t secondSize;   // wanted
  std::int32_t secondSizeHigh;
};
static_assert(sizeof(HostAllocBlock) == 40);
static_assert(offsetof(HostAllocBlock, data) == 8);
static_assert(offsetof(HostAllocBlock, dataSize) == 16);
static_assert(offsetof(HostAllocBlock, secondData) == 24);
static_assert(offsetof(HostAllocBlock, secondSize) == 32);

// 'FREE': the memory limit of the instance's plug-in kind (out).
struct HostFreeMemoryBlock {
  void* refcon;
  std::int64_t limit;
};
static_assert(sizeof(HostFreeMemoryBlock) == 16);

// 'MMAL', 'PMAL': a null pointer gets a new block, another is resized.
struct HostMemAllocBlock {
  void* refcon;
  std::int64_t size;
  void* block;  // in/out
};
static_assert(sizeof(HostMemAllocBlock) == 24);
static_assert(offsetof(HostMemAllocBlock, size) == 8);
static_assert(offsetof(HostMemAllocBlock, block) == 16);

// 'MFRE', 'PFRE': frees a block 'MMAL' or 'PMAL' gave and writes null.
struct HostMemFreeBlock {
  void* refcon;
  void* block;  // in/out
};
static_assert(sizeof(HostMemFreeBlock) == 16);

// 'RSET': discard the geometry generated so far.
struct HostResetBlock {
  void* refcon;
};
static_assert(sizeof(HostResetBlock) == 8);

// ---------------------------------------------------------------- shader model callback

// model(selector, record size, record): a shader reads the model it shades.
// 0 success, -1 unknown selector, -2 wrong record size, -3 no record (or no
// reference in it, or numbers outside the group), 1 no page table.
using ShaderModelProc = std::int32_t (*)(std::uint32_t selector, std::uint32_t size, void* record);
inline constexpr std::uint32_t kShaderModel_GETG = Atlas::MakeFourCC("GETG");
inline constexpr std::uint32_t kShaderModel_FREF = Atlas::MakeFourCC("FREF");
inline constexpr std::uint32_t kShaderModel_VREF = Atlas::MakeFourCC("VREF");
inline constexpr std::uint32_t kShaderModel_GETF = Atlas::MakeFourCC("GETF");
inline constexpr std::uint32_t kShaderModel_GETV = Atlas::MakeFourCC("GETV");
// Attribute bits of 'GETG'.
inline constexpr std::uint32_t kShaderModelNormals = 0x40000000;
inline constexpr std::uint32_t kShaderModelTexture = 0x20000000;
inline constexpr std::uint32_t kShaderModelColours = 0x80000000u;
inline constexpr std::uint32_t kShaderModelFourth = 0x10000000;

struct ShaderModelGroupRecord {
  void* group;
  std::uint32_t vertexCount;
  std::uint32_t facetCount;
  std::uint32_t attributes;
  std::uint32_t unused;
};
static_assert(sizeof(ShaderModelGroupRecord) == 24 && offsetof(ShaderModelGroupRecord, attributes) == 16);

// 'FREF' and 'VREF': references of elements first .. first + count - 1
// (counted from 1) written into the array.
struct ShaderModelRefRecord {
  void* group;
  std::uint32_t first;
  std::uint32_t count;
  void** references;
};
static_assert(sizeof(ShaderModelRefRecord) == 24 && offsetof(ShaderModelRefRecord, references) == 16);

struct ShaderModelFacetRecord {
  void* group;
  void* facet;
  std::uint32_t attributes;
  std::uint32_t corners;
  void* vertex[4];
};
static_assert(sizeof(ShaderModelFacetRecord) == 56 && offsetof(ShaderModelFacetRecord, vertex) == 24);

struct ShaderModelVertexRecord {
  void* group;
  void* vertex;
  std::uint32_t colour;
  std::uint32_t pad;
  double position[3];
  std::uint32_t normal[3];
  std::uint32_t texture[3];
  std::uint32_t fourth[3];
  std::uint32_t unused;
};
static_assert(sizeof(ShaderModelVertexRecord) == 88 && offsetof(ShaderModelVertexRecord, position) == 24 &&
              offsetof(ShaderModelVertexRecord, normal) == 48 && offsetof(ShaderModelVertexRecord, texture) == 60 &&
              offsetof(ShaderModelVertexRecord, fourth) == 72);

// ---------------------------------------------------------------- shader plug-ins

// A shader library exports TWShaderInformation, TWShaderInitialize,
// TWShaderFinish and TWShaderShade (the last may be missing when the library
// exports TWShaderInitLayers), and may export TWShaderReinitialize,
// TWShaderHostInfo and the layer entries.  Every entry answers 0 on success.
// The renderer fills its records field by field; the libraries are built
// against these offsets.

// Host callbacks handed to shaders.
using ShaderHostMallocProc = void* (*)(std::int64_t size);
using ShaderHostFreeProc = void (*)(void* block);
// One step of the light loop of the sample being shaded: start with a null
// cursor (the ambient light), go on until the cursor comes back null.
using ShaderHostLightProc = void (*)(void** cursor, std::int32_t* diffuse, std::int32_t* specular, float* value,
                                     float* directionX, float* directionY, float* directionZ, float* red,
                                     float* green, float* blue);
// One step of a plain walk over the scene's lights (opaque light records).
using ShaderHostLightInfoProc = void (*)(void** cursor, void** light);
// Traces a ray from the sample being shaded: its colour and hit distance.
using ShaderHostCastRayProc = void (*)(float colour[3], double* distance, double originX, double originY,
                                       double originZ, double directionX, double directionY, double directionZ);
// The layer output's callback and the model query callback (see above).
using ShaderLayerShadeProc = std::int32_t (*)(void* sample);

// Result flags (ShaderCallRecord::resultFlags) as the renderer reads them.
inline constexpr std::uint32_t kShaderUsesLighting = 0x1;
inline constexpr std::uint32_t kShaderMapResult = 0x2;
inline constexpr std::uint32_t kShaderCallCodeMask = 0xF0;  // the call code, written by the renderer
inline constexpr std::uint32_t kShaderScalarResult = 0x1000;
inline constexpr std::uint32_t kShaderColourResult = 0x2000;
inline constexpr std::uint32_t kShaderDisplaces = 0x4000;
inline constexpr std::uint32_t kShaderAddedColour = 0x8000;
inline constexpr std::uint32_t kShaderBumpResult = 0x10000;
inline constexpr std::uint32_t kShaderCastsRays = 0x40000;
inline constexpr std::uint32_t kShaderAddedColour2 = 0x80000;
inline constexpr std::uint32_t kShaderAddedColour3 = 0x100000;
inline constexpr std::uint32_t kShaderFillsLayers = 0x200000;
inline constexpr std::uint32_t kShaderNeighbourPoints = 0x10000000;
inline constexpr std::uint32_t kShaderNeighbourDirections = 0x40000000;
inline constexpr std::uint32_t kShaderNeedsFootprint = 0x80000000u;

// Call codes (bits 4-7 of the result flags during a call).
inline constexpr std::uint32_t kShaderCallPlain = 0;
inline constexpr std::uint32_t kShaderCallDepthOutput = 1;
inline constexpr std::uint32_t kShaderCallMapGeneration = 2;
inline constexpr std::uint32_t kShaderCallRayRefraction = 3;
inline constexpr std::uint32_t kShaderCallRayRefractionOnly = 4;
inline constexpr std::uint32_t kShaderCallRayShadow = 5;
inline constexpr std::uint32_t kShaderCallRayAll = 6;
inline constexpr std::uint32_t kShaderCallGIBuffer = 7;
inline constexpr std::uint32_t kShaderCallSecondaryRay = 8;
inline constexpr std::uint32_t kShaderCallReflectionMap = 10;
inline constexpr std::uint32_t kShaderCallNoRay = 13;

// The per-thread record exchanged with a shader on every call (504 bytes).
// The sample pointer is the renderer's sample, opaque to shaders; the
// surface pointer its 98 attribute floats.
struct ShaderCallRecord {
  void* instanceData;                  // the shader's own, from TWShaderInitialize
  ShaderHostLightProc hostLight;
  void* sample;
  float* surface;
  float* matrix;                       // this record's placement matrix
  std::uint32_t needs;
  std::uint32_t resultFlags;
  float displacement[3];
  float bump[3];
  float scalar;
  float colour[3];
  float addedColour[3];
  float mapCoverage;
  float mapColour[3];
  std::uint32_t spare116;
  ShaderHostCastRayProc hostCastRay;
  float addedColour2[3];
  float addedColour3[3];
  ShaderLayerShadeProc layerShade;
  ShaderModelProc modelQuery;
  float placement[16];                 // row vectors: a point p maps to p x M
  float combined[16];                  // inverse placement times the group's matrix
  float bumpAxes[9];
  float bumpScale;
  float amount;
  float point[3];                      // in shader space (or a reflected direction)
  float neighbourX[3];
  float neighbourY[3];
  float footprint[3];
  std::uint8_t projective;
  std::uint8_t spare389[3];
  float inverseRotation[9];
  float groupRotation[9];
  std::uint32_t savedAxes[9];
};
static_assert(sizeof(ShaderCallRecord) == 504);
static_assert(offsetof(ShaderCallRecord, hostLight) == 8);
static_assert(offsetof(ShaderCallRecord, sample) == 16);
static_assert(offsetof(ShaderCallRecord, surface) == 24);
static_assert(offsetof(ShaderCallRecord, matrix) == 32);
static_assert(offsetof(ShaderCallRecord, needs) == 40);
static_assert(offsetof(ShaderCallRecord, resultFlags) == 44);
static_assert(offsetof(ShaderCallRecord, displacement) == 48);
static_assert(offsetof(ShaderCallRecord, bump) == 60);
static_assert(offsetof(ShaderCallRecord, scalar) == 72);
static_assert(offsetof(ShaderCallRecord, colour) == 76);
static_assert(offsetof(ShaderCallRecord, addedColour) == 88);
static_assert(offsetof(ShaderCallRecord, mapCoverage) == 100);
static_assert(offsetof(ShaderCallRecord, mapColour) == 104);
static_assert(offsetof(ShaderCallRecord, hostCastRay) == 120);
static_assert(offsetof(ShaderCallRecord, addedColour2) == 128);
static_assert(offsetof(ShaderCallRecord, addedColour3) == 140);
static_assert(offsetof(ShaderCallRecord, layerShade) == 152);
static_assert(offsetof(ShaderCallRecord, modelQuery) == 160);
static_assert(offsetof(ShaderCallRecord, placement) == 168);
static_assert(offsetof(ShaderCallRecord, combined) == 232);
static_assert(offsetof(ShaderCallRecord, bumpAxes) == 296);
static_assert(offsetof(ShaderCallRecord, bumpScale) == 332);
static_assert(offsetof(ShaderCallRecord, amount) == 336);
static_assert(offsetof(ShaderCallRecord, point) == 340);
static_assert(offsetof(ShaderCallRecord, neighbourX) == 352);
static_assert(offsetof(ShaderCallRecord, neighbourY) == 364);
static_assert(offsetof(ShaderCallRecord, footprint) == 376);
static_assert(offsetof(ShaderCallRecord, projective) == 388);
static_assert(offsetof(ShaderCallRecord, inverseRotation) == 392);
static_assert(offsetof(ShaderCallRecord, groupRotation) == 428);
static_assert(offsetof(ShaderCallRecord, savedAxes) == 464);

// TWShaderInformation: the needs and result flags for the parameter data.
inline constexpr std::int32_t kShaderHostInterface = 3;
struct ShaderInfoBlock {
  std::int32_t dataSize;
  std::int32_t spare4;
  void* data;
  std::uint32_t needs;         // out, 0 on entry
  std::uint32_t resultFlags;   // out, 0 on entry
  std::int32_t version;        // in: the host's (3); out: the shader's
  std::int32_t spare28;
};
static_assert(sizeof(ShaderInfoBlock) == 32);
static_assert(offsetof(ShaderInfoBlock, data) == 8 && offsetof(ShaderInfoBlock, needs) == 16 &&
              offsetof(ShaderInfoBlock, resultFlags) == 20 && offsetof(ShaderInfoBlock, version) == 24);

// TWShaderInitialize: the shader leaves its instance data in the first field.
struct ShaderInitBlock {
  void* instanceData;          // out, null on entry
  ShaderHostMallocProc hostMalloc;
  ShaderHostFreeProc hostFree;
  std::int32_t dataSize;
  std::int32_t spare28;
  void* data;
  void* pluginData;            // the group's attached plug-in block
  std::uint32_t pluginTag;
  std::int32_t pluginSize;
  ShaderHostLightInfoProc hostLightInfo;
  float* matrix;               // the placement matrix of the calling thread's record
};
static_assert(sizeof(ShaderInitBlock) == 72);
static_assert(offsetof(ShaderInitBlock, hostMalloc) == 8 && offsetof(ShaderInitBlock, hostFree) == 16 &&
              offsetof(ShaderInitBlock, dataSize) == 24 && offsetof(ShaderInitBlock, data) == 32 &&
              offsetof(ShaderInitBlock, pluginData) == 40 && offsetof(ShaderInitBlock, pluginTag) == 48 &&
              offsetof(ShaderInitBlock, pluginSize) == 52 && offsetof(ShaderInitBlock, hostLightInfo) == 56 &&
              offsetof(ShaderInitBlock, matrix) == 64);

struct ShaderFinishBlock {
  void* instanceData;
  ShaderHostMallocProc hostMalloc;
  ShaderHostFreeProc hostFree;
};
static_assert(sizeof(ShaderFinishBlock) == 24);
static_assert(offsetof(ShaderFinishBlock, hostMalloc) == 8 && offsetof(ShaderFinishBlock, hostFree) == 16);

// TWShaderHostInfo: who calls the shader.
inline constexpr std::uint32_t kShaderHostKind = Atlas::MakeFourCC("TWAR");
struct ShaderHostInformation {
  std::uint32_t kind;          // 'TWAR'
  std::int32_t interface;      // 3
};
static_assert(sizeof(ShaderHostInformation) == 8 && offsetof(ShaderHostInformation, interface) == 4);

using TWShaderInformationProc = std::int32_t (*)(ShaderInfoBlock* block);
using TWShaderInitializeProc = std::int32_t (*)(ShaderInitBlock* block);
using TWShaderFinishProc = std::int32_t (*)(ShaderFinishBlock* block);
using TWShaderShadeProc = std::int32_t (*)(ShaderCallRecord* record);
using TWShaderReinitializeProc = std::int32_t (*)(ShaderInitBlock* block);
using TWShaderHostInfoProc = std::int32_t (*)(ShaderHostInformation* host);
using TWShaderFillLayersProc = std::int32_t (*)(ShaderCallRecord* record, void* connection);
using TWShaderLayerEntryProc = std::int32_t (*)(void* block);

// ---------------------------------------------------------------- gradient and graph data

// TW_GradientDataRequest and TW_GraphDataRequest (data handle, request code,
// index, buffer): the points they read and write through the buffer.
struct GradientPoint {
  float position;              // 0 to 1
  float component[4];          // c1 (alpha) .. c4
  std::uint32_t flags;
};
static_assert(sizeof(GradientPoint) == 24 && offsetof(GradientPoint, flags) == 20);

struct GraphPoint {
  float x;
  float y;
  std::uint32_t flags;
};
static_assert(sizeof(GraphPoint) == 12 && offsetof(GraphPoint, flags) == 8);

using TWCustomDataRequestProc = std::int32_t (*)(void* data, std::int32_t request, std::int32_t index, void* buffer);
