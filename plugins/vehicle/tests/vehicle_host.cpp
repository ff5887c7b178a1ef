#include "plugins/vehicle/tests/vehicle_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/byte_order.h"
#include "base/fourcc.h"

namespace vehicle_test {

VehicleHost::VehicleHost(const char* plugin) : PlugInTestHost(plugin) {
  Add(kPlugInObject, "PLUG", "Vehicle", 0);
}

SceneObject& VehicleHost::Object(PlugInObjectId id) {
  for (SceneObject& o : scene)
    if (o.id == id) return o;
  ADD_FAILURE() << "no object " << id;
  return scene.front();
}

SceneObject& VehicleHost::Add(PlugInObjectId id, const char* kind, const std::string& name, PlugInObjectId parent) {
  SceneObject o;
  o.id = id;
  o.kind = (std::uint32_t(std::uint8_t(kind[0])) << 24) | (std::uint32_t(std::uint8_t(kind[1])) << 16) |
           (std::uint32_t(std::uint8_t(kind[2])) << 8) | std::uint32_t(std::uint8_t(kind[3]));
  o.name = name;
  o.parent = parent;
  scene.push_back(o);
  return scene.back();
}

void VehicleHost::FourWheelCar() {
  SceneObject& chassis = Add(101, "GRUP", "Chassis", kPlugInObject);
  chassis.vertices = Box({-100, 30, -200}, {100, 70, 200});
  chassis.Translate(0, 40, 0);
  const Point centres[4] = {{-120, 50, 150}, {120, 50, 150}, {-120, 50, -150}, {120, 50, -150}};
  const char* names[4] = {"Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR"};
  for (int i = 0; i < 4; ++i) {
    SceneObject& wheel = Add(102 + i, "GRUP", names[i], kPlugInObject);
    wheel.vertices = Cylinder(centres[i], 50, 40, 0);
    // The wheels' pivots stand 5 units outside their centres.
    wheel.Translate(centres[i][0] + (centres[i][0] < 0 ? -5 : 5), centres[i][1], centres[i][2]);
  }
}

std::vector<Point> Cylinder(Point c, double radius, double width, int axis) {
  std::vector<Point> points;
  for (int ring = 0; ring < 2; ++ring)
    for (int k = 0; k < 36; ++k) {
      const double a = k * 2 * M_PI / 36, u = radius * std::cos(a), v = k == 9 ? radius : k == 27 ? -radius : radius * std::sin(a);
      const double along = ring == 0 ? width / 2 : -width / 2;
      if (axis == 0)
        points.push_back({c[0] + along, c[1] + u, c[2] + v});
      else
        points.push_back({c[0] + v, c[1] + u, c[2] + along});
    }
  return points;
}

std::vector<Point> Box(Point lo, Point hi) {
  std::vector<Point> points;
  for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]});
  return points;
}

std::vector<std::vector<unsigned char>> VehicleHost::Blocks(std::uint32_t code) const {
  std::vector<std::vector<unsigned char>> out;
  for (const plugin_test::RecordedCall& c : calls)
    if (c.code == code) out.push_back(c.block);
  return out;
}

std::int32_t VehicleHost::CallPlain(std::uint32_t selector) {
  PlugInPlainRecord record{};
  return Call(selector, record);
}

std::int32_t VehicleHost::RequestRig(std::vector<unsigned char>& block, std::int32_t replyOffset,
                                     std::uint32_t request, std::size_t blockSize) {
  block.assign(blockSize, 0);
  const std::uint32_t words[4] = {Atlas::MakeFourCC("HOST"), Atlas::MakeFourCC("VEHC"), request,
                                  std::uint32_t(replyOffset)};
  for (std::size_t i = 0; i < 4 && 4 * i + 4 <= blockSize; ++i) Atlas::StoreBE32(&block[4 * i], words[i]);
  second = block;
  secondPresent = true;
  PlugInGenerateModelRecord genm{};
  const std::int32_t answer = Call(kPlugIn_GENM, genm);
  block = second;
  second.clear();
  secondPresent = false;
  return answer;
}

bool VehicleHost::Descends(const SceneObject& o) const {
  PlugInObjectId parent = o.parent;
  for (std::size_t step = 0; step <= scene.size() && parent != 0; ++step) {
    if (parent == kPlugInObject) return true;
    const SceneObject* next = nullptr;
    for (const SceneObject& s : scene)
      if (s.id == parent) next = &s;
    if (!next) return false;
    parent = next->parent;
  }
  return false;
}

bool VehicleHost::AnswerMore(std::uint32_t code, void* block, std::int32_t& answer) {
  answer = 0;
  switch (code) {
    case kHost_UOBJ: {
      auto* b = static_cast<HostObjectBlock*>(block);
      if (b->selector == -1) {
        b->object.index = std::int32_t(scene.size());
        return true;
      }
      if (b->selector < 1 || b->selector > std::int32_t(scene.size())) return answer = 3, true;
      const SceneObject& o = scene[std::size_t(b->selector - 1)];
      b->object.id = o.id;
      b->object.kind = o.kind;
      b->object.name[0] = std::uint8_t(o.name.size());
      std::memcpy(b->object.name + 1, o.name.data(), o.name.size());
      b->object.index = b->selector;
      b->object.parent = o.parent;
      b->object.flags = o.flags;
      return true;
    }
    case kHost_GETG: {
      auto* b = static_cast<HostGroupBlock*>(block);
      if (b->selector == 0) {
        b->group = kPlugInObject;
        return true;
      }
      std::int32_t n = 0;
      for (const SceneObject& o : scene)
        if (!o.vertices.empty() && Descends(o) && ++n == b->selector) {
          b->group = o.id;
          b->vertexCount = std::int32_t(o.vertices.size());
          return true;
        }
      return answer = 3, true;
    }
    case kHost_GARV: {
      auto* b = static_cast<HostVertexArrayBlock*>(block);
      const SceneObject& o = Object(b->group);
      const std::int32_t available = std::int32_t(o.vertices.size()) - (b->first - 1);
      if (b->first < 1 || available <= 0 || !b->positions) return answer = 3, true;
      b->count = std::min(b->count, available);
      for (std::int32_t i = 0; i < b->count; ++i)
        std::memcpy(b->positions + 3 * i, o.vertices[std::size_t(b->first - 1 + i)].data(), 24);
      return true;
    }
    case kHost_TOBJ: {
      auto* b = static_cast<HostObjectMatrixBlock*>(block);
      std::memcpy(b->matrix, Object(b->object).transform, sizeof b->matrix);
      return true;
    }
    case kHost_GLNK: {
      auto* b = static_cast<HostRecordBlock*>(block);
      SceneObject& o = Object(b->object);
      if (!o.hasLink) return answer = 3, true;
      b->record = &o.link;
      return true;
    }
    case kHost_SLNK: {
      auto* b = static_cast<HostSetLinkBlock*>(block);
      if (b->one != 1 || !b->record) return answer = 3, true;
      std::memcpy(&Object(b->object).link, b->record, sizeof(PlugInLinkRecord));
      return true;
    }
    case kHost_DELG: return true;
    case kHost_GCHI: {
      auto* b = static_cast<HostChannelInfoBlock*>(block);
      if (b->object != kPlugInObject || b->channel != 1010) return answer = 3, true;
      b->keyCount = positionKeys;
      return true;
    }
    default: return false;
  }
}

std::uint32_t BigEndianWord(const std::vector<unsigned char>& bytes, std::size_t at) {
  return Atlas::LoadBE32(&bytes[at]);
}

float BigEndianFloat(const std::vector<unsigned char>& bytes, std::size_t at) {
  const std::uint32_t w = BigEndianWord(bytes, at);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

}  // namespace vehicle_test
