/*
 * Ties each vehicle instance to a live record through a 32-bit key at the front of the instance's
 * data, with the record's serialized fields behind it. Get looks the key up, copies a record that
 * belongs to another instance, or rebuilds one from the stored bytes. Store writes key and fields
 * back, so changes that must outlast the live record have to pass through it. Four of the fields
 * are also host channels, whose ids come from DeclareChannels and serve the later reads and
 * writes.
 */
#include "plugins/vehicle/source/vehicle_tag.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "plugins/kit/plugin_shell.h"

namespace {

// The live records, and the deletion of those still live when the library
// goes.
struct LiveTags {
  std::vector<CVehicleTag*> tags;
  // The record's destructor takes it off the list, which is what brings this loop to its end.
  ~LiveTags() {
    while (!tags.empty()) delete tags.back();
  }
};
LiveTags& Live() {
  static LiveTags live;
  return live;
}

// A key is a value drawn when the library loads in the high half and a
// serial in the low one; never 0, which names no record.
std::uint32_t KeyBase() {
  static const std::uint32_t base = [] {
    std::random_device device;
    return (device() & 0xFFFFu) << 16;
  }();
  return base;
}

// With a base of 0x12340000 the first key is 0x12340001. The serial wraps to 0 after 65535, so
// later keys can meet ones still in use; those are skipped, as is 0, which can arise when the base
// is 0.
std::uint32_t NextKey() {
  static std::uint16_t serial = 0;
  for (;;) {
    const std::uint32_t key = KeyBase() | ++serial;
    if (key != 0 && !FindLiveVehicleTag(key)) return key;
  }
}

PlugInCallHeader* CurrentHeader() {
  PlugInCallContext* call = PlugInShell_Current();
  return call ? call->Header() : nullptr;
}

void* CurrentInstance() {
  const PlugInCallHeader* header = CurrentHeader();
  return header ? header->refcon : nullptr;
}

void WriteBox(CStream& s, const VehicleObject& o) {
  for (float v : o.box.minimum) s.WriteF32(v);
  for (float v : o.box.maximum) s.WriteF32(v);
  for (float v : o.centre) s.WriteF32(v);
}

void ReadBox(CStream& s, VehicleObject& o) {
  for (float& v : o.box.minimum) s.ReadF32(v);
  for (float& v : o.box.maximum) s.ReadF32(v);
  for (float& v : o.centre) s.ReadF32(v);
}

void Store32(void* at, std::uint32_t value) { std::memcpy(at, &value, 4); }

std::uint8_t gOffendingName[256];

}  // namespace

CVehicleTag* FindLiveVehicleTag(std::uint32_t key) {
  if (key == 0) return nullptr;
  for (CVehicleTag* tag : Live().tags)
    if (tag->Key() == key) return tag;
  return nullptr;
}

std::size_t LiveVehicleTagCount() { return Live().tags.size(); }

std::uint8_t* OffendingChildName() { return gOffendingName; }

CVehicleTag::CVehicleTag(void* instance) : key_(NextKey()) {
  owner = instance;
  Live().tags.push_back(this);
}

// The copy takes the other's fields but a key of its own, so that a lookup can tell the two apart.
CVehicleTag::CVehicleTag(const CVehicleTag& other) : VehicleTagFields(other), key_(NextKey()) {
  Live().tags.push_back(this);
}

CVehicleTag::~CVehicleTag() {
  auto& tags = Live().tags;
  tags.erase(std::remove(tags.begin(), tags.end(), this), tags.end());
}

void CVehicleTag::ResetParameters() {
  const VehicleTagFields defaults;
  chassisShape = defaults.chassisShape;
  driveMode = defaults.driveMode;
  drivenWheels = defaults.drivenWheels;
  suspensionStiffness = defaults.suspensionStiffness;
  suspensionCompression = defaults.suspensionCompression;
  suspensionDamping = defaults.suspensionDamping;
  frictionSlip = defaults.frictionSlip;
}

// The body is left as it is, so Get initialises it separately after calling this.
void CVehicleTag::SetDefaults() {
  const VehicleTagFields defaults;
  signature = defaults.signature;
  version = defaults.version;
  force = defaults.force;
  brake = defaults.brake;
  speedMax = defaults.speedMax;
  steering = defaults.steering;
  forwardDirection = defaults.forwardDirection;
  ResetParameters();
  currentPanel = defaults.currentPanel;
  proxiesOnly = defaults.proxiesOnly;
  std::memcpy(proxyColour, defaults.proxyColour, 4);
  adjustChassisCentre = defaults.adjustChassisCentre;
  wheels.clear();
  fresh = defaults.fresh;
  owner = CurrentInstance();
  layoutStatus = defaults.layoutStatus;
  layoutMismatch = defaults.layoutMismatch;
  displayMode = defaults.displayMode;
  std::memcpy(channelIds, defaults.channelIds, sizeof channelIds);
}

// The order here is the stored format, and Read must follow it step by step. Store calls this
// twice, first to measure and then to write, so both passes must give the same bytes: 116 plus 48
// for each wheel, 308 with four wheels.
bool CVehicleTag::Write(CStream& s) const {
  s.WriteU32(signature);
  s.WriteU32(version);
  s.WriteF32(force);
  s.WriteF32(brake);
  s.WriteF32(speedMax);
  s.WriteF32(steering);
  for (std::int32_t v : {forwardDirection, chassisShape, driveMode, drivenWheels}) s.WriteI32(v);
  for (float v : {suspensionStiffness, suspensionCompression, suspensionDamping, frictionSlip}) s.WriteF32(v);
  s.WriteI32(currentPanel);
  s.WriteI32(proxiesOnly);
  s.WriteBlk(proxyColour, 4);
  s.WriteI32(adjustChassisCentre);
  WriteBox(s, body);
  s.WriteI32(body.childIndex);
  s.WriteI32(std::int32_t(wheels.size()));
  for (const VehicleWheel& w : wheels) {
    s.WriteF32(w.radius);
    s.WriteF32(w.height);
    s.WriteI32(w.axis);
    WriteBox(s, w);
  }
  return s.error == 0;
}

bool CVehicleTag::Read(CStream& s) {
  std::uint32_t sig = 0, ver = 0;
  s.ReadU32(sig);
  s.ReadU32(ver);
  // The high half of the version must be 1 and the low half, taken as signed, at least 2:
  // 0x00010002 is read, 0x00010001 is not. A failure further on can leave fields half replaced, so
  // the caller has to reset them.
  if (s.error != 0 || sig != kVehicleSignature || (ver >> 16) != 1 || std::int16_t(ver & 0xFFFF) < 2) return false;
  signature = sig;
  version = ver;
  s.ReadF32(force);
  s.ReadF32(brake);
  // Minor version 2 holds no top speed; the record then keeps the value it had.
  if (std::int16_t(ver & 0xFFFF) > 2) s.ReadF32(speedMax);
  s.ReadF32(steering);
  for (std::int32_t* v : {&forwardDirection, &chassisShape, &driveMode, &drivenWheels}) s.ReadI32(*v);
  for (float* v : {&suspensionStiffness, &suspensionCompression, &suspensionDamping, &frictionSlip}) s.ReadF32(*v);
  s.ReadI32(currentPanel);
  s.ReadI32(proxiesOnly);
  s.ReadBlk(proxyColour, 4);
  s.ReadI32(adjustChassisCentre);
  ReadBox(s, body);
  s.ReadI32(body.childIndex);
  std::int32_t count = 0;
  s.ReadI32(count);
  if (s.error != 0) return false;
  wheels.clear();
  // The count is outside input: a wheel is kept only once its bytes were there.
  for (std::int32_t i = 0; i < count && s.error == 0; ++i) {
    VehicleWheel w;
    w.Init(nullptr);
    s.ReadF32(w.radius);
    s.ReadF32(w.height);
    s.ReadI32(w.axis);
    ReadBox(s, w);
    if (s.error == 0) wheels.push_back(w);
  }
  return s.error == 0;
}

bool CVehicleTag::Store() {
  PlugInCallHeader* header = CurrentHeader();
  if (!header) return false;
  // Only the key is replaced; the bytes behind it stay as they were found until CommitChannels
  // lifts the flag.
  if (keepBlock && header->data && header->dataSize >= 4) {
    Store32(header->data, key_);
    return true;
  }
  CStream counter;
  Write(counter);
  const std::int32_t n = counter.GetPos();
  // The data holds the key and then the n measured bytes, 312 with four wheels. The pointer is
  // taken from the header after the resize because the block may have moved.
  if (!ResizeInstanceData(n + 4, 0)) return false;
  auto* bytes = static_cast<std::uint8_t*>(header->data);
  if (!bytes || header->dataSize < n + 4) return false;
  Store32(bytes, key_);
  CMemStream out(bytes + 4, bytes + 4 + n);
  return Write(out);
}

// A live key with a different owner means this instance's data carries another instance's key. The
// copy's Store puts its own key there, so the next Get finds the copy and edits no longer reach
// the first record. The renderer uses the record as it is.
CVehicleTag* CVehicleTag::OwnForInstance() {
  void* instance = CurrentInstance();
  if (GetHostKind() == kHostKindRenderer || owner == instance) return this;
  auto copy = std::make_unique<CVehicleTag>(*this);
  copy->owner = instance;
  copy->Store();
  return copy.release();
}

CVehicleTag* CVehicleTag::Get() {
  PlugInCallHeader* header = CurrentHeader();
  if (!header) return nullptr;
  auto* bytes = static_cast<std::uint8_t*>(header->data);
  if (bytes && header->dataSize >= 4) {
    std::uint32_t key;
    std::memcpy(&key, bytes, 4);
    if (CVehicleTag* live = FindLiveVehicleTag(key)) return live->OwnForInstance();
  }
  auto tag = std::make_unique<CVehicleTag>(header->refcon);
  if (bytes) {
    const std::int32_t size = std::max(header->dataSize, 0);
    CMemStream in(size >= 4 ? bytes + 4 : bytes, bytes + size);
    if (size >= 4 && tag->Read(in) && tag->signature == kVehicleSignature) {
      // A later minor version reads as this one, but its bytes may hold more
      // than this one writes: they stay until the user confirms the settings.
      tag->keepBlock = std::int16_t(tag->version & 0xFFFF) > std::int16_t(kVehicleVersion & 0xFFFF);
      // This follows the comparison above, which needs the version as it was read.
      tag->version = kVehicleVersion;
    } else {
      tag->SetDefaults();
      tag->body.Init(nullptr);
      // Bytes that could not be read are kept too, apart from the four that take the key.
      tag->keepBlock = size >= 4;
    }
    tag->fresh = false;
  }
  tag->Store();
  return tag.release();
}

// When keep returns true the record stays alive and its deletion passes to whoever kept it. The
// key in the data is cleared either way, so a later Get rebuilds from the bytes and does not find
// the old record.
void DestroyVehicleTag(bool (*keep)(CVehicleTag&)) {
  CVehicleTag* tag = CVehicleTag::Get();
  if (!tag) return;
  if (!keep || !keep(*tag)) delete tag;
  PlugInCallHeader* header = CurrentHeader();
  if (header && header->data && header->dataSize >= 4) Store32(header->data, 0);
}

void CVehicleTag::CommitChannels() {
  fresh = false;
  // Cleared before Store, which would otherwise write just the key and lose the confirmed
  // settings.
  keepBlock = false;
  WriteChannels();
  Store();
}

void CVehicleTag::ClearSceneReferences() {
  body.object.reset();
  for (VehicleWheel& w : wheels) w.object.reset();
  vertexCounts.clear();
  children.clear();
}

void CVehicleTag::TakeLayoutFrom(const CVehicleTag& other) {
  ClearSceneReferences();
  // A detected layout that matches is kept, with its measurements; it loses just its references to
  // scene objects.
  if (layoutStatus == kLayoutDetected && !layoutMismatch) return;
  wheels = other.wheels;
  body = other.body;
}

// ---------------------------------------------------------------- channels

namespace {

// The order must match the names in DeclareChannels, since channelIds uses the same index; i runs
// from 0 to 3.
float* ChannelValue(CVehicleTag& tag, int i) {
  float* values[4] = {&tag.force, &tag.brake, &tag.speedMax, &tag.steering};
  return values[i];
}

}  // namespace

void CVehicleTag::DeclareChannels() {
  HostAddChannelBlock block{};
  std::int32_t counter = 0;
  const auto declare = [&](const char* kind, const char* name, const double* value) {
    block.tag = ++counter;
    // The first letter lands in the highest byte: "REAL" becomes 0x5245414C.
    block.type = (std::uint32_t(std::uint8_t(kind[0])) << 24) | (std::uint32_t(std::uint8_t(kind[1])) << 16) |
                 (std::uint32_t(std::uint8_t(kind[2])) << 8) | std::uint32_t(std::uint8_t(kind[3]));
    std::memset(block.name, 0, sizeof block.name);
    // The name is stored with its length in front: "Force" is a 5 and then its letters.
    block.name[0] = std::uint8_t(std::strlen(name));
    std::memcpy(block.name + 1, name, block.name[0]);
    block.defaultValue = value;
    block.newId = 0;
    return CallHost(kHost_ACHN, sizeof block, &block) ? block.newId : 0;
  };
  declare("LABL", "Control", nullptr);
  const char* names[4] = {"Force", "Brake", "Speed Max", "Steering"};
  for (int i = 0; i < 4; ++i) {
    // The block holds a pointer to this local, so it has to live until the host call returns.
    const double value = *ChannelValue(*this, i);
    channelIds[i] = declare("REAL", names[i], &value);
  }
  declare("LEND", "", nullptr);
  // A refused declaration leaves that channel undeclared, not the call failed.
  PlugInShell_ClearErrors();
}

void CVehicleTag::ReadChannels() {
  HostChannelValueBlock block{};
  block.tag = 0;
  for (int i = 0; i < 4; ++i) {
    // An id of 0 marks a channel the host refused to declare; its field keeps the record's value.
    if (channelIds[i] == 0) continue;
    block.channel = channelIds[i];
    ++block.tag;
    block.type = Atlas::MakeFourCC("REAL");
    block.frame = PlugInShell_ModelFrame();
    block.value = nullptr;
    if (CallHost(kHost_GCHN, sizeof block, &block) && block.value) {
      double value;
      std::memcpy(&value, block.value, sizeof value);
      // A value that is no float (not a number, past its range) is not taken.
      if (std::fabs(value) <= double(std::numeric_limits<float>::max())) *ChannelValue(*this, i) = float(value);
    }
  }
  Store();
  PlugInShell_ClearErrors();
}

void CVehicleTag::WriteChannels() {
  HostChannelValueBlock block{};
  for (int i = 0; i < 4; ++i) {
    const double value = *ChannelValue(*this, i);
    block.channel = channelIds[i];
    ++block.tag;
    block.type = Atlas::MakeFourCC("REAL");
    block.frame = PlugInShell_ModelFrame();
    // The host is given the address of this round's double, so the pointer is set again for each
    // channel.
    block.value = &value;
    CallHost(kHost_SCHN, sizeof block, &block);
  }
  PlugInShell_ClearErrors();
}
