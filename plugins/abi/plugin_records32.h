#pragma once
// The plug-in protocol's records as a 32-bit plug-in sees them, for the
// 32-bit plug-in bridge and the i386 plug-ins it hosts.  Fixed-width
// integers only, no pointer types: an address is a u32 of the plug-in's
// process.  The header compiles alike for i386 and x86-64; where a double
// must sit on an 8-byte boundary the i386 ABI would not put it, an explicit
// padding field does (no -malign-double, which changes the C library's ABI).
// Codes and counted strings are those of plugin_records.h.
#include <cstddef>
#include <cstdint>

// entry(selector, record size, record) and callback(code, size, block) have
// the signatures of plugin_records.h; here they are u32 addresses.
using PlugIn32Address = std::uint32_t;

// i386 aligns a double in a record to 4 bytes, x86-64 to 8: packing to 4
// gives both builds the same sizes, and the padding fields the offsets.
#pragma pack(push, 4)

// The six header fields every selector record starts with.
struct PlugIn32CallHeader {
  PlugIn32Address data;        // the instance data, 0 when empty
  std::int32_t dataSize;
  PlugIn32Address secondData;
  std::int32_t secondSize;
  PlugIn32Address callback;
  PlugIn32Address refcon;
};
static_assert(sizeof(PlugIn32CallHeader) == 24);
static_assert(offsetof(PlugIn32CallHeader, callback) == 16);
static_assert(offsetof(PlugIn32CallHeader, refcon) == 20);

// 'INIT', 'FINI': the header alone.
struct PlugIn32PlainRecord {
  PlugIn32CallHeader header;
};
static_assert(sizeof(PlugIn32PlainRecord) == 24);

struct PlugIn32GenerateModelRecord {
  PlugIn32CallHeader header;
  std::int32_t groupCount;
  std::uint32_t flags;
};
static_assert(sizeof(PlugIn32GenerateModelRecord) == 32);
static_assert(offsetof(PlugIn32GenerateModelRecord, flags) == 28);

struct PlugIn32SetModelRecord {
  PlugIn32CallHeader header;
  std::int32_t frame;
  std::int32_t reserved;
  double time;
  double frameDuration;
  double matrix[6][16];
};
static_assert(sizeof(PlugIn32SetModelRecord) == 816);
static_assert(offsetof(PlugIn32SetModelRecord, time) == 32);
static_assert(offsetof(PlugIn32SetModelRecord, frameDuration) == 40);
static_assert(offsetof(PlugIn32SetModelRecord, matrix) == 48);

struct PlugIn32DescRecord {
  PlugIn32CallHeader header;
  std::int32_t code;
  std::uint8_t text[256];
};
static_assert(sizeof(PlugIn32DescRecord) == 284);
static_assert(offsetof(PlugIn32DescRecord, code) == 24);
static_assert(offsetof(PlugIn32DescRecord, text) == 28);

// ---------------------------------------------------------------- callback blocks
// Each starts with the 4-byte refcon of the header.

struct Host32CheckBlock {
  PlugIn32Address refcon;
  std::uint32_t code;
};
static_assert(sizeof(Host32CheckBlock) == 8);

struct Host32CreatorBlock {
  PlugIn32Address refcon;
  std::uint32_t kind;
};
static_assert(sizeof(Host32CreatorBlock) == 8);

// 'FREE'
struct Host32FreeMemoryBlock {
  PlugIn32Address refcon;
  std::int32_t limit;
};
static_assert(sizeof(Host32FreeMemoryBlock) == 8);

// 'MMAL', 'PMAL'
struct Host32MemAllocBlock {
  PlugIn32Address refcon;
  std::int32_t size;
  PlugIn32Address block;
};
static_assert(sizeof(Host32MemAllocBlock) == 12);

// 'MFRE', 'PFRE'
struct Host32MemFreeBlock {
  PlugIn32Address refcon;
  PlugIn32Address block;
};
static_assert(sizeof(Host32MemFreeBlock) == 8);

// 'ALOC'
struct Host32AllocBlock {
  PlugIn32Address refcon;
  PlugIn32Address data;
  std::int32_t dataSize;
  PlugIn32Address secondData;
  std::int32_t secondSize;
};
static_assert(sizeof(Host32AllocBlock) == 20);

// 'STAT': the 64-bit block with a 4-byte refcon.
struct Host32StatusBlock {
  PlugIn32Address refcon;
  float fraction;
  std::uint8_t secondLine[256];
  std::uint8_t firstLine[256];
  std::int32_t minimum;
  std::int32_t maximum;
  std::int32_t current;
  std::uint32_t nextUpdate;
  std::uint32_t reserved536;  // the 64-bit block's tail
};
static_assert(sizeof(Host32StatusBlock) == 540);
static_assert(offsetof(Host32StatusBlock, secondLine) == 8);
static_assert(offsetof(Host32StatusBlock, nextUpdate) == 532);

// 'ADDF'
struct Host32AddFaceBlock {
  PlugIn32Address refcon;
  std::uint8_t colour[4];
  std::uint16_t vertexCount;
  std::uint16_t reserved10;
  std::int32_t index[4];
};
static_assert(sizeof(Host32AddFaceBlock) == 28);
static_assert(offsetof(Host32AddFaceBlock, vertexCount) == 8);
static_assert(offsetof(Host32AddFaceBlock, index) == 12);

// 'ADDG', 'CPYG'
struct Host32NewGroupBlock {
  PlugIn32Address refcon;
  std::uint32_t group;
  std::uint32_t flags;
  std::uint32_t newGroup;  // out ('ADDG')
};
static_assert(sizeof(Host32NewGroupBlock) == 16);

// 'ADDV'
struct Host32AddVertexBlock {
  PlugIn32Address refcon;
  std::uint32_t reserved4;
  double position[3];
  std::uint8_t colour[4];
  std::uint32_t reserved36;
  double normal[3];
  double positionAgain[3];
  double texture[3];
  std::int32_t index;  // out
};
static_assert(sizeof(Host32AddVertexBlock) == 116);
static_assert(offsetof(Host32AddVertexBlock, position) == 8);
static_assert(offsetof(Host32AddVertexBlock, colour) == 32);
static_assert(offsetof(Host32AddVertexBlock, normal) == 40);
static_assert(offsetof(Host32AddVertexBlock, index) == 112);

// 'DELG'
struct Host32GeneratedGroupBlock {
  PlugIn32Address refcon;
  std::uint32_t group;
};
static_assert(sizeof(Host32GeneratedGroupBlock) == 8);

// 'DUPG'
struct Host32DuplicateGroupBlock {
  PlugIn32Address refcon;
  std::uint32_t group;
  std::uint32_t newGroup;  // out
  std::uint32_t reserved12;
  double transform[16];
  double blurTransform[16];
};
static_assert(sizeof(Host32DuplicateGroupBlock) == 272);
static_assert(offsetof(Host32DuplicateGroupBlock, transform) == 16);

// 'GETF'
struct Host32FaceBlock {
  PlugIn32Address refcon;
  std::uint32_t group;
  std::int32_t number;
  std::uint8_t colour[4];     // out
  std::uint16_t vertexCount;  // out
  std::uint16_t reserved18;
  std::int32_t index[4];      // out
};
static_assert(sizeof(Host32FaceBlock) == 36);
static_assert(offsetof(Host32FaceBlock, vertexCount) == 16);
static_assert(offsetof(Host32FaceBlock, index) == 20);

// 'GETG'
struct Host32GroupBlock {
  PlugIn32Address refcon;
  std::int32_t selector;
  std::uint32_t group;  // out
  std::uint32_t flags;
  std::int32_t vertexCount;
  std::int32_t faceCount;
  double placement[16];
  double normalRotation[16];
  double placementAgain[16];
};
static_assert(sizeof(Host32GroupBlock) == 408);
static_assert(offsetof(Host32GroupBlock, group) == 8);
static_assert(offsetof(Host32GroupBlock, faceCount) == 20);
static_assert(offsetof(Host32GroupBlock, placement) == 24);

// 'GETV'
struct Host32VertexBlock {
  PlugIn32Address refcon;
  std::uint32_t group;
  std::int32_t number;
  std::uint8_t colour[4];  // out
  double normal[3];
  double position[3];
  double positionAgain[3];
  double texture[3];
};
static_assert(sizeof(Host32VertexBlock) == 112);
static_assert(offsetof(Host32VertexBlock, colour) == 12);
static_assert(offsetof(Host32VertexBlock, normal) == 16);

// 'GINF', 'GATR', 'GBLR', 'TMAP', 'BMAP', 'RMAP', 'TATR', 'BATR': the
// address of the host's copy of the record (out).
struct Host32RecordBlock {
  PlugIn32Address refcon;
  std::uint32_t group;
  PlugIn32Address record;
};
static_assert(sizeof(Host32RecordBlock) == 12);
static_assert(offsetof(Host32RecordBlock, record) == 8);

#pragma pack(pop)
