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
inline constexpr std::uint32_t kHost_CRES = Atlas::MakeFourCC("CRES");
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
inline constexpr std::uint32_t kHost_GETC = Atlas::MakeFourCC("GETC");
inline constexpr std::uint32_t kHost_GETD = Atlas::MakeFourCC("GETD");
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
inline constexpr std::uint32_t kHost_ORES = Atlas::MakeFourCC("ORES");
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
inline constexpr std::uint32_t kHost_SETD = Atlas::MakeFourCC("SETD");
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

// 'ICHN' and 'UCHN': the project's frame range and timing.  'LCHN' carries
// zeros and the frame duration: the values come from 'GCHN' at the
// instance's channel time.
struct PlugInChannelsRecord {
  PlugInCallHeader header;
  std::int32_t firstFrame;  // 0-based
  std::int32_t lastFrame;   // frame count - 1
  double startTime;         // seconds
  double frameDuration;     // seconds
};
static_assert(sizeof(PlugInChannelsRecord) == 72);
static_assert(offsetof(PlugInChannelsRecord, firstFrame) == 48);
static_assert(offsetof(PlugInChannelsRecord, lastFrame) == 52);
static_assert(offsetof(PlugInChannelsRecord, startTime) == 56);
static_assert(offsetof(PlugInChannelsRecord, frameDuration) == 64);

struct PlugInLoadChannelsRecord {
  PlugInCallHeader header;
  std::int32_t first;   // 0
  std::int32_t second;  // 0
  double zero;
  double frameDuration;
  std::uint8_t reserved[8];
};
static_assert(sizeof(PlugInLoadChannelsRecord) == 80);
static_assert(offsetof(PlugInLoadChannelsRecord, frameDuration) == 64);

// 'SETM': the time and six placement matrices (4 x 4 doubles, row vectors).
struct PlugInSetModelRecord {
  PlugInCallHeader header;
  std::int32_t frame;  // frame - 1
  std::int32_t reserved;
  double time;
  double frameDuration;
  double matrix[6][16];
};
static_assert(sizeof(PlugInSetModelRecord) == 840);
static_assert(offsetof(PlugInSetModelRecord, frame) == 48);
static_assert(offsetof(PlugInSetModelRecord, time) == 56);
static_assert(offsetof(PlugInSetModelRecord, frameDuration) == 64);
static_assert(offsetof(PlugInSetModelRecord, matrix) == 72);

// 'GENM': the groups of the instance's group in the group enumeration, and
// what to build: bit 31 vertex colours, 30 normals, 29 texture coordinates,
// 28 the renderer's motion-blur pass.
inline constexpr std::uint32_t kGenerateColours = 0x80000000u;
inline constexpr std::uint32_t kGenerateNormals = 0x40000000u;
inline constexpr std::uint32_t kGenerateTexture = 0x20000000u;
inline constexpr std::uint32_t kGenerateBlur = 0x10000000u;
struct PlugInGenerateModelRecord {
  PlugInCallHeader header;
  std::int32_t groupCount;
  std::uint32_t flags;
};
static_assert(sizeof(PlugInGenerateModelRecord) == 56);
static_assert(offsetof(PlugInGenerateModelRecord, groupCount) == 48);
static_assert(offsetof(PlugInGenerateModelRecord, flags) == 52);

// 'SETF': a light and the view its flare is drawn in.  The animation
// program (drawing a flare in a view) and the renderer (drawing it into a
// frame) send this one layout; the plug-in tells them apart by the host kind
// of 'CREA' ("TWAR": the renderer).  Where the two fill a field differently
// the comment names both: "view:" the animation program, "frame:" the
// renderer.  Lengths in the frame are output pixels; points are relative to
// the frame's top left.
struct PlugInSetFlareRecord {
  PlugInCallHeader header;
  std::int32_t frame;         // view: frame - 1; frame: the camera record's frame number
  std::int32_t reserved52;    // 0
  double time;
  double frameDuration;
  std::int32_t frameRect[4];  // top, left, bottom, right
  std::int32_t frameSize[2];  // frame: width, height; view: 0
  double aspectSize;          // view: min(width, height) x the view's aspect; frame: the camera's lens scale
  double size;                // view: min(width, height); frame: lens scale x aspect
  double centre[2];           // the optical centre
  double half;                // view: 0.5; frame: the camera's shutter fraction
  // view: the view's matrix with y negated, three times; frame: the camera
  // transform, the same without translation, the camera's second matrix.
  double viewMatrix[3][16];
  double lightPosition[2][3];  // view: the world position twice; frame: the light's six parameters
  double projected[3];         // x, y on the screen, distance from the eye
  double projectedAgain[3];    // view: the same again; frame: of the light's second position
  double lightTarget[2][3];    // view: position minus the light's z axis, twice; frame: first and second direction
  std::uint8_t colour[4];      // alpha, red, green, blue
  std::uint8_t reserved668[4];
  double intensity;            // view: channel 2040; frame: the flare's strength, times the visible part of a disc
  double value656;             // view: channel 2020; frame: the light's range
  double flareSize;            // view: channel 2170; frame: the light's radius, or 0
  double flareScale;           // the flare's size on the screen (frame: the projected radius)
  double coneAngle;            // view: channel 2010; frame: cosine of the inner cone
  double coneInner;            // view: channel 2000, or 2010 - 2000 in range mode; frame: cosine of the outer cone
  double value696;             // view: channel 2030; frame: the cone exponent
  double size704;              // view: min(width, height); frame: 1 for a perspective camera, else 0
  double scaleBySize;          // view: the view's scale / min(width, height); frame: focal length
  double aspect;               // view: the view's aspect; frame: 1
  double one;                  // view: 1; frame: the camera's aspect
  double zero[2];              // view: 0; frame: the optical axis' offset x, y
  double lightView[16];        // view: cached matrix 6 x view; frame: the light's first transform
  double lightViewRotation[16];  // the same without translation
  double lightView9[16];       // view: cached matrix 9 x view; frame: the light's second transform
};
static_assert(sizeof(PlugInSetFlareRecord) == 1160);
static_assert(offsetof(PlugInSetFlareRecord, frame) == 48);
static_assert(offsetof(PlugInSetFlareRecord, time) == 56);
static_assert(offsetof(PlugInSetFlareRecord, frameDuration) == 64);
static_assert(offsetof(PlugInSetFlareRecord, reserved52) == 52);
static_assert(offsetof(PlugInSetFlareRecord, frameRect) == 72);
static_assert(offsetof(PlugInSetFlareRecord, frameSize) == 88);
static_assert(offsetof(PlugInSetFlareRecord, aspectSize) == 96);
static_assert(offsetof(PlugInSetFlareRecord, size) == 104);
static_assert(offsetof(PlugInSetFlareRecord, centre) == 112);
static_assert(offsetof(PlugInSetFlareRecord, half) == 128);
static_assert(offsetof(PlugInSetFlareRecord, viewMatrix) == 136);
static_assert(offsetof(PlugInSetFlareRecord, lightPosition) == 520);
static_assert(offsetof(PlugInSetFlareRecord, projected) == 568);
static_assert(offsetof(PlugInSetFlareRecord, projectedAgain) == 592);
static_assert(offsetof(PlugInSetFlareRecord, lightTarget) == 616);
static_assert(offsetof(PlugInSetFlareRecord, colour) == 664);
static_assert(offsetof(PlugInSetFlareRecord, intensity) == 672);
static_assert(offsetof(PlugInSetFlareRecord, flareSize) == 688);
static_assert(offsetof(PlugInSetFlareRecord, coneAngle) == 704);
static_assert(offsetof(PlugInSetFlareRecord, size704) == 728);
static_assert(offsetof(PlugInSetFlareRecord, one) == 752);
static_assert(offsetof(PlugInSetFlareRecord, lightView) == 776);
static_assert(offsetof(PlugInSetFlareRecord, lightViewRotation) == 904);
static_assert(offsetof(PlugInSetFlareRecord, lightView9) == 1032);

// 'GENF': the flare area of the lens-flare image; every pixel of a 32-bit
// image is 0xAARRGGBB in the machine's byte order.  The renderer's area is
// the whole frame, cleared to 0.
struct PlugInGenerateFlareRecord {
  PlugInCallHeader header;
  void* pixels;            // the area's first pixel
  std::int32_t rowBytes;
  std::int32_t area[4];    // top, left, bottom, right
  std::int32_t size[2];    // frame: width, height; view: 0
  std::int16_t depth;      // 8, 32, or 0
  std::int16_t reserved86;
  std::int32_t maximum;    // view: 255; frame: 0
  std::int32_t reserved92;
};
static_assert(sizeof(PlugInGenerateFlareRecord) == 96);
static_assert(offsetof(PlugInGenerateFlareRecord, pixels) == 48);
static_assert(offsetof(PlugInGenerateFlareRecord, rowBytes) == 56);
static_assert(offsetof(PlugInGenerateFlareRecord, area) == 60);
static_assert(offsetof(PlugInGenerateFlareRecord, size) == 76);
static_assert(offsetof(PlugInGenerateFlareRecord, depth) == 84);
static_assert(offsetof(PlugInGenerateFlareRecord, maximum) == 88);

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

// ---------------------------------------------------------------- channel callbacks

// Value types of the channel callbacks.
inline constexpr std::uint32_t kValueREAL = Atlas::MakeFourCC("REAL");
inline constexpr std::uint32_t kValueUREL = Atlas::MakeFourCC("UREL");
inline constexpr std::uint32_t kValueSINT = Atlas::MakeFourCC("SINT");
inline constexpr std::uint32_t kValueUINT = Atlas::MakeFourCC("UINT");
inline constexpr std::uint32_t kValueBOOL = Atlas::MakeFourCC("BOOL");
inline constexpr std::uint32_t kValueCORD = Atlas::MakeFourCC("CORD");
inline constexpr std::uint32_t kValueARGB = Atlas::MakeFourCC("ARGB");
inline constexpr std::uint32_t kValueCRGB = Atlas::MakeFourCC("CRGB");
inline constexpr std::uint32_t kValueLABL = Atlas::MakeFourCC("LABL");
inline constexpr std::uint32_t kValueLEND = Atlas::MakeFourCC("LEND");
inline constexpr std::uint32_t kValueAHSV = Atlas::MakeFourCC("AHSV");
inline constexpr std::uint32_t kValueCHSV = Atlas::MakeFourCC("CHSV");
inline constexpr std::uint32_t kValuePSTR = Atlas::MakeFourCC("PSTR");
inline constexpr std::uint32_t kValueNONE = Atlas::MakeFourCC("NONE");

// Object ids are 8-byte fields holding the animation program's 32-bit
// element ids; 0 names the instance's own element.
using PlugInObjectId = std::int64_t;

// 'ACHN' and 'PCHN': declare a channel.
struct HostAddChannelBlock {
  void* refcon;
  std::int32_t tag;
  std::uint32_t type;
  PlugInCountedString name;
  const void* defaultValue;
  std::int32_t unread[2];
  std::int32_t after;  // 0: at the end of the open folder
  std::int32_t newId;  // out
};
static_assert(sizeof(HostAddChannelBlock) == 296);
static_assert(offsetof(HostAddChannelBlock, tag) == 8);
static_assert(offsetof(HostAddChannelBlock, type) == 12);
static_assert(offsetof(HostAddChannelBlock, name) == 16);
static_assert(offsetof(HostAddChannelBlock, defaultValue) == 272);
static_assert(offsetof(HostAddChannelBlock, after) == 288);
static_assert(offsetof(HostAddChannelBlock, newId) == 292);

struct HostAddChannelInFolderBlock {
  void* refcon;
  std::int32_t tag;
  std::uint32_t type;
  PlugInCountedString name;
  const void* defaultValue;
  std::int32_t unread[2];
  std::int32_t after;
  std::int32_t parent;  // the folder; 0 or no channel: the open folder
  std::int32_t newId;   // out
  std::int32_t reserved;
};
static_assert(sizeof(HostAddChannelInFolderBlock) == 304);
static_assert(offsetof(HostAddChannelInFolderBlock, parent) == 292);
static_assert(offsetof(HostAddChannelInFolderBlock, newId) == 296);

// 'GCHN' and 'SCHN': the own element's channel at the instance's channel time.
struct HostChannelValueBlock {
  void* refcon;
  std::int32_t channel;
  std::int32_t tag;     // out ('GCHN')
  std::uint32_t type;   // out for 'GCHN'
  std::int32_t frame;   // unread
  const void* value;    // out for 'GCHN'
};
static_assert(sizeof(HostChannelValueBlock) == 32);
static_assert(offsetof(HostChannelValueBlock, channel) == 8);
static_assert(offsetof(HostChannelValueBlock, tag) == 12);
static_assert(offsetof(HostChannelValueBlock, type) == 16);
static_assert(offsetof(HostChannelValueBlock, value) == 24);

// 'GCHI': what a channel is.
struct HostChannelInfoBlock {
  void* refcon;
  PlugInObjectId object;
  std::int32_t channel;
  std::int32_t reserved20;
  std::uint32_t type;       // out
  std::int32_t curveType;   // out, 0 to 7
  std::int32_t hasKeys;     // out
  std::int32_t keyCount;    // out
  std::int32_t writable;    // out
  std::int32_t reserved44[3];
};
static_assert(sizeof(HostChannelInfoBlock) == 56);
static_assert(offsetof(HostChannelInfoBlock, object) == 8);
static_assert(offsetof(HostChannelInfoBlock, channel) == 16);
static_assert(offsetof(HostChannelInfoBlock, type) == 24);
static_assert(offsetof(HostChannelInfoBlock, writable) == 40);

// 'NCHI' (name out) and 'CCHN' (new name in).
struct HostChannelNameBlock {
  void* refcon;
  PlugInObjectId object;
  std::int32_t channel;
  std::int32_t reserved20;
  PlugInCountedString name;
};
static_assert(sizeof(HostChannelNameBlock) == 280);
static_assert(offsetof(HostChannelNameBlock, name) == 24);
struct HostChannelNameInfoBlock {
  HostChannelNameBlock base;
  std::uint32_t curveFlags;  // out
  std::uint32_t nameFlags;   // out: bit 0 a dynamic name
};
static_assert(sizeof(HostChannelNameInfoBlock) == 288);
static_assert(offsetof(HostChannelNameInfoBlock, curveFlags) == 280);

// 'DCHN': deletes a channel of the own element.
struct HostDeleteChannelBlock {
  void* refcon;
  std::int32_t channel;
  std::int32_t unread;
};
static_assert(sizeof(HostDeleteChannelBlock) == 16);

// 'GCHK' (mode 10 value of key n, 11 its time), 'ACHK' (key at a time),
// 'SCHK', 'DCHK', 'GCHF', 'ACHF', 'DCHF'.
struct HostChannelKeyBlock {
  void* refcon;
  PlugInObjectId object;
  std::int32_t channel;
  std::int32_t reserved20;
  std::uint32_t type;
  std::int32_t reserved28;
  const void* value;
  union {
    struct {
      std::int32_t mode;
      std::int32_t key;  // 1-based
    } get;
    double time;         // 'ACHK'
    std::int32_t frame;  // 'GCHF' 1-based, 'ACHF' 0-based
  };
};
static_assert(sizeof(HostChannelKeyBlock) == 48);
static_assert(offsetof(HostChannelKeyBlock, object) == 8);
static_assert(offsetof(HostChannelKeyBlock, channel) == 16);
static_assert(offsetof(HostChannelKeyBlock, type) == 24);
static_assert(offsetof(HostChannelKeyBlock, value) == 32);
static_assert(offsetof(HostChannelKeyBlock, time) == 40);

struct HostSetChannelKeyBlock {
  void* refcon;
  PlugInObjectId object;
  std::int32_t channel;
  std::int32_t reserved20;
  std::uint32_t type;  // or 'PSTR'
  std::int32_t reserved28;
  const void* value;
  std::int32_t mode;
  std::uint32_t component;  // for 'PSTR'
  std::int32_t key;
  std::int32_t reserved52;
};
static_assert(sizeof(HostSetChannelKeyBlock) == 56);
static_assert(offsetof(HostSetChannelKeyBlock, mode) == 40);
static_assert(offsetof(HostSetChannelKeyBlock, component) == 44);
static_assert(offsetof(HostSetChannelKeyBlock, key) == 48);

struct HostDeleteKeyBlock {
  void* refcon;
  PlugInObjectId object;
  std::int32_t channel;
  std::int32_t reserved20;
  std::int32_t selector;  // 'DCHK' key selector, 'DCHF' 0-based frame
  std::int32_t reserved28;
};
static_assert(sizeof(HostDeleteKeyBlock) == 32);
static_assert(offsetof(HostDeleteKeyBlock, selector) == 24);

// 'TINF': the project's timing (all out).
struct HostTimeInfoBlock {
  void* refcon;
  double startTime;
  double currentTime;
  double framesPerSecond;
  std::int32_t fields;
  std::int32_t frameCount;
  std::int32_t frameStep;   // step - 1 when stepping, else 0
  std::int32_t renderFirst; // - 1
  std::int32_t renderLast;  // - 1
  std::int32_t reserved;
};
static_assert(sizeof(HostTimeInfoBlock) == 56);
static_assert(offsetof(HostTimeInfoBlock, fields) == 32);
static_assert(offsetof(HostTimeInfoBlock, renderLast) == 48);

// 'SYNC': brings the scene to a time (mode 0 the instance's, 1 a frame, 2 a time).
struct HostSyncBlock {
  void* refcon;
  std::int32_t mode;
  std::int32_t frame;
  double time;
};
static_assert(sizeof(HostSyncBlock) == 24);

// ---------------------------------------------------------------- object callbacks

// The description 'KOBJ', 'UOBJ' and the notices share; the flags word only
// in the longer block.
struct PlugInObjectDescription {
  PlugInObjectId id;
  std::uint32_t kind;
  PlugInCountedString name;
  std::int32_t index;
  PlugInObjectId parent;
  std::uint32_t flags;  // bit 0 flag bit 29, bit 1 flag bit 2 clear, bit 2 selected
  std::uint32_t reserved;
};
struct HostObjectBlock {
  void* refcon;
  std::int32_t selector;  // -1 the count, 0 the own element, n the n-th
  std::int32_t reserved12;
  PlugInObjectDescription object;
};
static_assert(sizeof(HostObjectBlock) == 304);
static_assert(offsetof(HostObjectBlock, selector) == 8);
static_assert(offsetof(HostObjectBlock, object) + offsetof(PlugInObjectDescription, id) == 16);
static_assert(offsetof(HostObjectBlock, object) + offsetof(PlugInObjectDescription, kind) == 24);
static_assert(offsetof(HostObjectBlock, object) + offsetof(PlugInObjectDescription, name) == 28);
static_assert(offsetof(HostObjectBlock, object) + offsetof(PlugInObjectDescription, index) == 284);
static_assert(offsetof(HostObjectBlock, object) + offsetof(PlugInObjectDescription, parent) == 288);
static_assert(offsetof(HostObjectBlock, object) + offsetof(PlugInObjectDescription, flags) == 296);
inline constexpr std::uint32_t kObjectBlockShortSize = 296;  // without the flags word

// ---------------------------------------------------------------- notices

// A scene event (codes 20001-20009) as a plug-in receives it.
struct PlugInNotice {
  PlugInObjectId object;  // 0 for none
  PlugInObjectId second;
  std::int32_t code;
  std::int32_t reserved;
};
static_assert(sizeof(PlugInNotice) == 24);
static_assert(offsetof(PlugInNotice, second) == 8);
static_assert(offsetof(PlugInNotice, code) == 16);

// A channel waiting for re-evaluation.
struct PlugInChannelNotice {
  PlugInObjectId channel;
  PlugInObjectId owner;
};
static_assert(sizeof(PlugInChannelNotice) == 16);
static_assert(offsetof(PlugInChannelNotice, owner) == 8);

inline constexpr std::uint32_t kPlugInNoticeVersion = 65536;
// Pass modes: a scene or time change, a drag in a view, an evaluation for a
// given time, a selection change.
enum PlugInNoticeMode : std::int32_t {
  kNoticeModeTime = 0,
  kNoticeModeDrag = 1,
  kNoticeModeTimeRecord = 2,
  kNoticeModeSelection = 3,
};

// 'PINF'.  The descriptions are 'UOBJ' blocks whose first 16 bytes are 0 and
// whose index carries no value, ordered by object id.
struct PlugInNoticeRecord {
  PlugInCallHeader header;
  std::uint32_t version;
  std::int32_t frame;
  double time;
  double frameDuration;
  std::int32_t passes;  // delivered so far in this run
  std::int32_t mode;
  std::int32_t descriptionCount;
  std::int32_t reserved84;
  HostObjectBlock* descriptions;
  std::int32_t noticeCount;
  std::int32_t reserved100;
  PlugInNotice* notices;
  std::int32_t channelNoticeCount;
  std::int32_t reserved116;
  PlugInChannelNotice* channelNotices;
  std::int32_t zero;
  std::int32_t reserved;
};
static_assert(sizeof(PlugInNoticeRecord) == 136);
static_assert(offsetof(PlugInNoticeRecord, version) == 48);
static_assert(offsetof(PlugInNoticeRecord, frame) == 52);
static_assert(offsetof(PlugInNoticeRecord, time) == 56);
static_assert(offsetof(PlugInNoticeRecord, frameDuration) == 64);
static_assert(offsetof(PlugInNoticeRecord, passes) == 72);
static_assert(offsetof(PlugInNoticeRecord, mode) == 76);
static_assert(offsetof(PlugInNoticeRecord, descriptionCount) == 80);
static_assert(offsetof(PlugInNoticeRecord, descriptions) == 88);
static_assert(offsetof(PlugInNoticeRecord, noticeCount) == 96);
static_assert(offsetof(PlugInNoticeRecord, notices) == 104);
static_assert(offsetof(PlugInNoticeRecord, channelNoticeCount) == 112);
static_assert(offsetof(PlugInNoticeRecord, channelNotices) == 120);
static_assert(offsetof(PlugInNoticeRecord, zero) == 128);
static_assert(offsetof(PlugInNoticeRecord, reserved) == 132);

// 'GNAM' and 'SNAM'.
struct HostObjectNameBlock {
  void* refcon;
  PlugInObjectId object;
  PlugInCountedString name;
};
static_assert(sizeof(HostObjectNameBlock) == 272);

// 'TOBJ': the object's world matrix (out).
struct HostObjectMatrixBlock {
  void* refcon;
  PlugInObjectId object;
  double matrix[16];
};
static_assert(sizeof(HostObjectMatrixBlock) == 144);
static_assert(offsetof(HostObjectMatrixBlock, matrix) == 16);

// 'OSYN': one object brought up to a time.
struct HostObjectSyncBlock {
  void* refcon;
  std::int32_t frame;
  std::int32_t reserved;
  double time;
  double secondTime;
  PlugInObjectId object;
};
static_assert(sizeof(HostObjectSyncBlock) == 40);
static_assert(offsetof(HostObjectSyncBlock, object) == 32);

// 'AOBJ': a new scene element.  The fields from the first double on keep
// their 32-bit offsets + 16.
struct HostAddObjectBlock {
  void* refcon;
  PlugInObjectId newId;  // out, 0 when nothing was made
  PlugInObjectId parent;
  PlugInObjectId after;  // 0: first
  std::uint32_t kind;
  std::uint32_t displayFlags;
  std::int32_t mode;
  PlugInCountedString name;
  std::int32_t reserved300;
  double rotationOrSize[3];
  std::int32_t rotationOrder;
  std::int32_t reserved332;
  double linkOffset[3];
  double baseVector1[3];
  double baseVector2[3];
  double pivotOffset[3];
  double orientation[3];
  std::int32_t linkType;
  std::uint32_t linkFlags;
  double rotationMinimum[3];
  double rotationMaximum[3];
  double stiffness[3];
  double jointVector1[3];
  double jointVector2[3];
  double positionMinimum[3];
  double positionMaximum[3];
  std::uint8_t reserved632[24];
};
static_assert(sizeof(HostAddObjectBlock) == 656);
static_assert(offsetof(HostAddObjectBlock, newId) == 8);
static_assert(offsetof(HostAddObjectBlock, kind) == 32);
static_assert(offsetof(HostAddObjectBlock, displayFlags) == 36);
static_assert(offsetof(HostAddObjectBlock, mode) == 40);
static_assert(offsetof(HostAddObjectBlock, name) == 44);
static_assert(offsetof(HostAddObjectBlock, rotationOrSize) == 304);
static_assert(offsetof(HostAddObjectBlock, rotationOrder) == 328);
static_assert(offsetof(HostAddObjectBlock, linkOffset) == 336);
static_assert(offsetof(HostAddObjectBlock, pivotOffset) == 408);
static_assert(offsetof(HostAddObjectBlock, orientation) == 432);
static_assert(offsetof(HostAddObjectBlock, linkType) == 456);
static_assert(offsetof(HostAddObjectBlock, linkFlags) == 460);
static_assert(offsetof(HostAddObjectBlock, rotationMinimum) == 464);
static_assert(offsetof(HostAddObjectBlock, positionMaximum) == 608);

// ---------------------------------------------------------------- geometry callbacks

// 'GETG': one group as seen from the instance's element.
struct HostGroupBlock {
  void* refcon;
  std::int32_t selector;     // 0 the instance's group, n the n-th
  std::int32_t reserved12;
  PlugInObjectId group;      // out
  std::uint32_t flags;       // out: 31 colours, 30 normals, 29 and 27 deformation
  std::int32_t vertexCount;  // out
  std::int32_t faceCount;    // out
  std::int32_t reserved36;
  double placement[16];
  double normalRotation[16];
  double placementAgain[16];
};
static_assert(sizeof(HostGroupBlock) == 424);
static_assert(offsetof(HostGroupBlock, group) == 16);
static_assert(offsetof(HostGroupBlock, flags) == 24);
static_assert(offsetof(HostGroupBlock, vertexCount) == 28);
static_assert(offsetof(HostGroupBlock, faceCount) == 32);
static_assert(offsetof(HostGroupBlock, placement) == 40);
static_assert(offsetof(HostGroupBlock, normalRotation) == 168);
static_assert(offsetof(HostGroupBlock, placementAgain) == 296);

// 'GETV': one vertex (1-based) of a group.
struct HostVertexBlock {
  void* refcon;
  PlugInObjectId group;
  std::int32_t number;
  std::uint8_t colour[4];  // out: alpha, red, green, blue
  double normal[3];
  double position[3];
  double positionAgain[3];
  double texture[3];
};
static_assert(sizeof(HostVertexBlock) == 120);
static_assert(offsetof(HostVertexBlock, number) == 16);
static_assert(offsetof(HostVertexBlock, colour) == 20);
static_assert(offsetof(HostVertexBlock, normal) == 24);
static_assert(offsetof(HostVertexBlock, position) == 48);
static_assert(offsetof(HostVertexBlock, positionAgain) == 72);
static_assert(offsetof(HostVertexBlock, texture) == 96);

// 'GETF': one face (1-based) of a group.
struct HostFaceBlock {
  void* refcon;
  PlugInObjectId group;
  std::int32_t number;
  std::uint8_t colour[4];   // out
  std::int16_t vertexCount; // out
  std::int16_t reserved26;
  std::int32_t index[4];    // out, 0 where unused
  std::int32_t reserved44;
};
static_assert(sizeof(HostFaceBlock) == 48);
static_assert(offsetof(HostFaceBlock, colour) == 20);
static_assert(offsetof(HostFaceBlock, vertexCount) == 24);
static_assert(offsetof(HostFaceBlock, index) == 28);

// 'GARV' and 'GARF': runs of vertices and faces; null arrays are skipped.
struct HostVertexArrayBlock {
  void* refcon;
  PlugInObjectId group;
  std::int32_t first;
  std::int32_t count;  // in, then the number read
  std::uint8_t* colours;
  double* normals;
  double* positions;
  double* positionsAgain;
  double* texture;
};
static_assert(sizeof(HostVertexArrayBlock) == 64);
static_assert(offsetof(HostVertexArrayBlock, first) == 16);
static_assert(offsetof(HostVertexArrayBlock, count) == 20);
static_assert(offsetof(HostVertexArrayBlock, colours) == 24);
static_assert(offsetof(HostVertexArrayBlock, texture) == 56);

struct HostFaceArrayBlock {
  void* refcon;
  PlugInObjectId group;
  std::int32_t first;
  std::int32_t count;  // in, then the number read
  std::uint8_t* colours;
  std::int16_t* vertexCounts;
  std::int32_t* indices;  // four per face
};
static_assert(sizeof(HostFaceArrayBlock) == 48);
static_assert(offsetof(HostFaceArrayBlock, indices) == 40);

// 'GETW': a weight map (0 asks for the count).
struct HostWeightMapBlock {
  void* refcon;
  PlugInObjectId group;
  std::int32_t number;  // in; the count for 0
  PlugInCountedString name;
  std::int32_t reserved276;
  const void* data;
};
static_assert(sizeof(HostWeightMapBlock) == 288);
static_assert(offsetof(HostWeightMapBlock, number) == 16);
static_assert(offsetof(HostWeightMapBlock, name) == 20);
static_assert(offsetof(HostWeightMapBlock, data) == 280);

// 'ADDV': one vertex appended to the instance's group.
struct HostAddVertexBlock {
  void* refcon;
  double position[3];
  std::uint8_t colour[4];
  std::int32_t reserved36;
  double normal[3];
  double positionAgain[3];
  double texture[3];
  std::int32_t index;  // out
  std::int32_t reserved116;
};
static_assert(sizeof(HostAddVertexBlock) == 120);
static_assert(offsetof(HostAddVertexBlock, colour) == 32);
static_assert(offsetof(HostAddVertexBlock, normal) == 40);
static_assert(offsetof(HostAddVertexBlock, positionAgain) == 64);
static_assert(offsetof(HostAddVertexBlock, texture) == 88);
static_assert(offsetof(HostAddVertexBlock, index) == 112);

struct HostAddVertexArrayBlock {
  void* refcon;
  std::int32_t count;
  std::int32_t reserved12;
  const double* positions;
  const std::uint8_t* colours;
  const double* normals;
  const void* unused;
  const double* texture;
  std::int32_t first;  // out
  std::int32_t reserved60;
};
static_assert(sizeof(HostAddVertexArrayBlock) == 64);
static_assert(offsetof(HostAddVertexArrayBlock, positions) == 16);
static_assert(offsetof(HostAddVertexArrayBlock, texture) == 48);
static_assert(offsetof(HostAddVertexArrayBlock, first) == 56);

// 'ADDF': one face of 1 to 4 vertices (1-based indices).
struct HostAddFaceBlock {
  void* refcon;
  std::uint8_t colour[4];
  std::int16_t vertexCount;
  std::int16_t reserved14;
  std::int32_t index[4];
};
static_assert(sizeof(HostAddFaceBlock) == 32);
static_assert(offsetof(HostAddFaceBlock, colour) == 8);
static_assert(offsetof(HostAddFaceBlock, vertexCount) == 12);
static_assert(offsetof(HostAddFaceBlock, index) == 16);

struct HostAddFaceArrayBlock {
  void* refcon;
  std::int32_t count;
  std::int32_t reserved12;
  const std::uint8_t* colours;
  const std::int16_t* vertexCounts;
  const std::int32_t* indices;  // four per face
  std::int32_t added;           // out, after the last face
  std::int32_t reserved44;
};
static_assert(sizeof(HostAddFaceArrayBlock) == 48);
static_assert(offsetof(HostAddFaceArrayBlock, added) == 40);

// 'ADDG' (the geometry word from the flags) and 'CPYG'.
struct HostGeometryFlagsBlock {
  void* refcon;
  PlugInObjectId group;
  std::uint32_t flags;  // 31 colours, 30 normals, 29 texture, 27 texture to list 1
  std::int32_t reserved20;
  std::int32_t out;
  std::int32_t reserved28;
};
static_assert(sizeof(HostGeometryFlagsBlock) == 32);
static_assert(offsetof(HostGeometryFlagsBlock, group) == 8);
static_assert(offsetof(HostGeometryFlagsBlock, flags) == 16);
static_assert(offsetof(HostGeometryFlagsBlock, out) == 24);

// 'EXUV': the second texture-coordinate set.
inline constexpr std::uint32_t kTextureSetCount = Atlas::MakeFourCC("UVCN");
inline constexpr std::uint32_t kTextureSetStore = Atlas::MakeFourCC("UVST");
inline constexpr std::uint32_t kTextureSetRead = Atlas::MakeFourCC("UVGT");
struct HostTextureSetBlock {
  void* refcon;
  PlugInObjectId group;  // 0: the instance's group
  std::uint32_t subCode;
  std::int32_t set;      // set number, or the answer of 'UVCN'
  std::int32_t first;
  std::int32_t count;    // in/out
  float* coordinates;    // count x 3
};
static_assert(sizeof(HostTextureSetBlock) == 40);
static_assert(offsetof(HostTextureSetBlock, subCode) == 16);
static_assert(offsetof(HostTextureSetBlock, coordinates) == 32);

// 'GINF', 'GATR', 'GBLR', 'TMAP', 'BMAP', 'RMAP', 'TATR', 'BATR', 'GLNK': a
// record in the instance's scratch area (out).
struct HostRecordBlock {
  void* refcon;
  PlugInObjectId object;
  void* record;
};
static_assert(sizeof(HostRecordBlock) == 24);
static_assert(offsetof(HostRecordBlock, record) == 16);

// The link record 'GLNK' hands out and 'SLNK' reads: the object files'
// link record, its fields at their file positions.
struct PlugInLinkRecord {
  std::uint16_t jointType;
  std::uint8_t unused2[6];
  double positionMinimum[3];
  double positionMaximum[3];
  double rotationMinimum[3];
  double rotationMaximum[3];
  double linkOffset[3];
  double pivotOffset[3];
  double pivotRotation[3];
  double linkRotation[3];
  double restMatrix[16];
  std::uint32_t flags;
  std::uint32_t unused332;
  double pivotScale[3];
};
static_assert(sizeof(PlugInLinkRecord) == 360);
static_assert(offsetof(PlugInLinkRecord, positionMinimum) == 8);
static_assert(offsetof(PlugInLinkRecord, linkOffset) == 104);
static_assert(offsetof(PlugInLinkRecord, restMatrix) == 200);
static_assert(offsetof(PlugInLinkRecord, flags) == 328);
static_assert(offsetof(PlugInLinkRecord, pivotScale) == 336);

// 'SLNK': a link record's link offset into an element's base frame.
struct HostSetLinkBlock {
  void* refcon;
  PlugInObjectId object;
  const PlugInLinkRecord* record;
  std::int32_t one;  // must be 1
  std::int32_t reserved;
};
static_assert(sizeof(HostSetLinkBlock) == 32);
static_assert(offsetof(HostSetLinkBlock, one) == 24);

// 'GLMT': an element's joint limits and physical values (out).
struct HostLimitsBlock {
  void* refcon;
  PlugInObjectId object;
  double positionMinimum[3];
  double positionMaximum[3];
  double rotationMinimum[3];
  double rotationMaximum[3];
  double stiffness[3];
  double viscosity[3];
  double gravity[3];
  std::uint32_t flags;  // bits 0-3: joint flags 1, 7, 15, 16
  std::uint32_t reserved;
};
static_assert(sizeof(HostLimitsBlock) == 192);
static_assert(offsetof(HostLimitsBlock, positionMinimum) == 16);
static_assert(offsetof(HostLimitsBlock, gravity) == 160);
static_assert(offsetof(HostLimitsBlock, flags) == 184);

// 'DELG': marks a group as generated by the instance's element.
struct HostGeneratedGroupBlock {
  void* refcon;
  PlugInObjectId group;
};
static_assert(sizeof(HostGeneratedGroupBlock) == 16);

// The renderer's model callbacks that the animation program does not answer.

// 'GETC': the frame's camera and screen (all out).
struct HostCanvasBlock {
  void* refcon;
  std::int32_t perspective;  // 1 perspective, 0 parallel
  std::int32_t top, left, bottom, right, width, height;  // the sample rectangle
  float oversampling;
  float scale;
  float aspect;
  float offset[2];  // times the oversampling
};
static_assert(sizeof(HostCanvasBlock) == 56);
static_assert(offsetof(HostCanvasBlock, perspective) == 8);
static_assert(offsetof(HostCanvasBlock, top) == 12);
static_assert(offsetof(HostCanvasBlock, height) == 32);
static_assert(offsetof(HostCanvasBlock, oversampling) == 36);
static_assert(offsetof(HostCanvasBlock, offset) == 48);

// 'GETD' (block, value and size out) and 'SETD' (block and value in): a
// group's data for its shaders.
struct HostGroupDataBlock {
  void* refcon;
  void* group;
  void* block;
  std::uint32_t value;
  std::uint32_t size;
};
static_assert(sizeof(HostGroupDataBlock) == 32);
static_assert(offsetof(HostGroupDataBlock, block) == 16);
static_assert(offsetof(HostGroupDataBlock, value) == 24);
static_assert(offsetof(HostGroupDataBlock, size) == 28);

// 'CPYG' and 'ADDG' as the renderer reads them: the model group (null: the
// plug-in's own), the plug-in vertex flags and, for 'ADDG', the new group.
struct HostNewGroupBlock {
  void* refcon;
  void* group;
  std::uint32_t flags;
  std::uint32_t reserved20;
  void* newGroup;  // out ('ADDG')
};
static_assert(sizeof(HostNewGroupBlock) == 32);
static_assert(offsetof(HostNewGroupBlock, flags) == 16);
static_assert(offsetof(HostNewGroupBlock, newGroup) == 24);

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
// The layer output's callback on the calling thread's layer pixel: a
// request kind (1 read a layer's data, 2 a standard quantity, 3 store a
// layer's data, 4 set a value slot, 5 the data stored earlier, 6 the full
// weight and the shader's colour), its index (a layer ID, a standard kind
// or a slot) and the data; 0, or -1 when the request cannot be served.
using ShaderLayerShadeProc = std::int32_t (*)(std::int32_t kind, std::int32_t index, void* data);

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
