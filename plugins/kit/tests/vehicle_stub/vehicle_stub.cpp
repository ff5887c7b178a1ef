// A vehicle plug-in for the host's tests: 'INFO' names it a vehicle, and a
// 'GENM' with the rig request in its second block answers with a fixed rig
// (parameters, a body on child 0, four wheels, the end tag).  A test asks
// for a damaged reply through VehicleStub_SetReply.
#include <cstdint>
#include <cstring>

#include "base/byte_order.h"
#include "plugins/kit/plugin_shell.h"

extern "C" {
// The reply the next 'GENM' writes.
enum VehicleStubReply : std::int32_t {
  kStubGoodRig = 0,
  kStubShortWheel = 1,   // the last 'WHEL' four bytes short, just before the end tag
  kStubUnknownTag = 2,   // a block of a tag no rig has
  kStubBodyPastEnd = 3,  // a 'BODY' whose body runs past the block
};
__attribute__((visibility("default"))) void VehicleStub_SetReply(std::int32_t reply);
}

namespace {

constexpr std::uint32_t kHost = Atlas::MakeFourCC("HOST");
constexpr std::uint32_t kVehicle = Atlas::MakeFourCC("VEHC");
constexpr std::uint32_t kRequestBytes = 16;

std::int32_t gReply = kStubGoodRig;

// Big-endian words into the block; nothing past its end.
class Writer {
 public:
  Writer(std::uint8_t* at, std::uint8_t* end) : at_(at), end_(end) {}
  Writer& Word(std::uint32_t w) {
    if (end_ - at_ >= 4) {
      Atlas::StoreBE32(at_, w);
      at_ += 4;
    } else {
      full_ = true;
    }
    return *this;
  }
  Writer& Float(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return Word(w);
  }
  std::size_t Left() const { return std::size_t(end_ - at_); }
  bool Full() const { return full_; }

 private:
  std::uint8_t* at_;
  std::uint8_t* end_;
  bool full_ = false;
};

void Parameters(Writer& w) {
  // Layout 1, chassis mode 0, drive mode 1 with two driven wheels; the
  // suspension's stiffness, compression, damping and the friction slip.
  w.Word(Atlas::MakeFourCC("PARM")).Word(32).Word(1).Word(0).Word(1).Word(2);
  w.Float(20).Float(2.3f).Float(4.4f).Float(1000);
}

void Body(Writer& w) {
  w.Word(Atlas::MakeFourCC("BODY")).Word(40).Word(0);
  for (float f : {-1.0f, -0.5f, -2.0f, 1.0f, 0.5f, 2.0f, 0.0f, 0.0f, 0.0f}) w.Float(f);
}

// Radius 0.4, width 0.3, axle code 0; its centre (unused) at the origin.
void Wheel(Writer& w, bool fourBytesShort = false) {
  w.Word(Atlas::MakeFourCC("WHEL")).Word(fourBytesShort ? 20 : 24).Float(0.4f).Float(0.3f).Word(0);
  w.Float(0).Float(0);
  if (!fourBytesShort) w.Float(0);
}

std::int32_t WriteRig(std::uint8_t* block, std::int32_t size) {
  if (!block || size < std::int32_t(kRequestBytes)) return kPlugInBadRecordErr;
  if (Atlas::LoadBE32(block) != kHost || Atlas::LoadBE32(block + 4) != kVehicle ||
      Atlas::LoadBE32(block + 8) != Atlas::MakeFourCC("GETD"))
    return kPlugInBadRecordErr;
  Writer w(block + kRequestBytes, block + size);
  w.Word(kHost).Word(kVehicle).Word(0).Word(0);
  Parameters(w);
  switch (gReply) {
    case kStubBodyPastEnd:
      // Wheels (32 bytes each) until a 'BODY' tag and size still fit and
      // its 40 bytes no longer do.
      while (w.Left() >= 32 + 8) Wheel(w);
      Body(w);
      return 0;
    case kStubUnknownTag:
      Body(w);
      w.Word(Atlas::MakeFourCC("WHAT")).Word(8).Word(0).Word(0);
      break;
    default:
      Body(w);
      for (int i = 0; i < 4; ++i) Wheel(w, gReply == kStubShortWheel && i == 3);
      break;
  }
  w.Word(0);
  return w.Full() ? kPlugInBadRecordErr : 0;
}

std::int32_t Generate(PlugInCallContext& call) {
  const PlugInCallHeader* header = call.Header();
  if (!header->secondData) return 0;
  return WriteRig(static_cast<std::uint8_t*>(header->secondData), header->secondSize);
}

std::int32_t Info(PlugInCallContext& call) {
  auto* record = static_cast<PlugInInfoRecord*>(call.record);
  record->id = kVehicle;
  record->version = 1;
  record->name[0] = 4;
  std::memcpy(record->name + 1, "Stub", 4);
  return 0;
}

std::int32_t Plain(PlugInCallContext&) { return 0; }

constexpr PlugInSelectorEntry kEntries[] = {
    {kPlugIn_CHEK, sizeof(PlugInCheckRecord), PlugInShell_CheckTable},
    {kPlugIn_INIT, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_FINI, sizeof(PlugInPlainRecord), Plain},
    {kPlugIn_INFO, sizeof(PlugInInfoRecord), Info},
    {kPlugIn_GENM, sizeof(PlugInGenerateModelRecord), Generate},
};

constexpr PlugInShellTable kTable{kEntries, sizeof kEntries / sizeof kEntries[0], nullptr, "vehicle_stub", nullptr};

}  // namespace

void VehicleStub_SetReply(std::int32_t reply) { gReply = reply; }

const PlugInShellTable& PlugInShell_Table() { return kTable; }
