/*
 * Builds shader instances for the tests by filling an override record in memory and passing it
 * through the renderer's own ShaderSetup and ShaderOpen. SetUp turns on the frame's switches and
 * names the log before any library loads; TearDown closes the instances, then finishes the shader
 * system, in that order. A test first registers its library with ShaderFile, makes a group, and
 * then calls Setup or Open with parameters from Probed. What the shader does comes back through
 * probe_, which the parameters point to, and through the log file.
 */
#include "shader_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/CustomControls/CustomShaderData.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactRecords.h"

void ShaderTest::SetUp() {
  OverrideTest::SetUp();
  // Set ahead of ShaderInitialize, because the per-thread records and slots are sized from this
  // count.
  RendererPreferences().threadCount = 2;
  // A frame with every switch on.
  gRenderScene.modeEnables = 0xFE000000u;
  gRenderScene.shadingSwitchB = gRenderScene.shadingSwitchD = gRenderScene.rtShaders = true;
  log_ = Scratch() + "shader.log";
  setenv("SHADER_TEST_LOG", log_.c_str(), 1);
  ShaderInitialize();
}

void ShaderTest::TearDown() {
  // Instances are found through the frame's group list, so a test that has closed its shaders
  // itself has them passed to ShaderClose a second time here.
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next)
    for (GroupAttachment* a = g->attachments; a; a = a->next)
      if (a->kind == kAttachShader) ShaderClose(reinterpret_cast<ShaderInstance*>(a));
  ShaderFinish();
  ReleaseShaderCustomData();
  unsetenv("SHADER_TEST_LOG");
  OverrideTest::TearDown();
}

std::int32_t ShaderTest::ShaderFile(const std::string& name) {
  files_.push_back(std::string(TEST_SHADER_DIR) + "/" + name + ".so");
  // Indices count from 1: the first name registered gets 1, not 0.
  return static_cast<std::int32_t>(files_.size());
}

GroupRec* ShaderTest::Group() {
  GroupRec* g = MakeGroup();
  IdentityMatrix4(&g->modelToCamera);
  IdentityMatrix4(&g->cameraToModel);
  return g;
}

ShaderInstance* ShaderTest::Setup(GroupRec* g, std::int32_t file, const ProbeParameters& p, const Override& o) {
  // The control file is opened once per test, by the first Setup, so the tests register their
  // libraries before it.
  if (!gControlFile) Open(ByteWriter{});
  SHADRecord shader{};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) shader.matrix[i][k] = o.placement[4 * i + k];
  shader.real64 = o.amount;
  shader.real68 = o.bumpScale;
  shader.value72 = static_cast<std::int32_t>(o.kindWord);
  shader.value76 = file;
  // Without data of its own the override carries the raw bytes of p, including its pointer to the
  // probe record.
  std::vector<std::uint8_t> data = o.data;
  if (data.empty()) {
    data.resize(sizeof p);
    std::memcpy(data.data(), &p, sizeof p);
  }
  shader.dataLength = static_cast<std::uint32_t>(data.size());
  // The data needs a block from the renderer's allocator because ShaderSetup takes it over and
  // frees it, even when it makes no instance.
  shader.data = static_cast<unsigned char*>(AllocateMemoryBlock(data.size()));
  std::memcpy(shader.data, data.data(), data.size());
  ShaderRelocationTable* table = nullptr;
  if (!o.relocation.empty()) {
    table = static_cast<ShaderRelocationTable*>(AllocateMemoryBlock(o.relocation.size()));
    std::memcpy(table, o.relocation.data(), o.relocation.size());
  }
  GroupAttachment* last = g->lastAttachment;
  ShaderSetup(g, &shader, table, o.extent, o.blend);
  // Success is read from the group's tail: an unchanged last attachment means that set-up added
  // nothing.
  return g->lastAttachment != last ? reinterpret_cast<ShaderInstance*>(g->lastAttachment) : nullptr;
}

// A null result means that set-up failed. A shader that was set up but failed to start is still
// returned, with its opened field at 0.
ShaderInstance* ShaderTest::Open(GroupRec* g, std::int32_t file, const ProbeParameters& p, const Override& o) {
  ShaderInstance* s = Setup(g, file, p, o);
  if (s) ShaderOpen(g, s);
  return s;
}

ProbeParameters ShaderTest::Probed(std::uint32_t flags, std::uint32_t needs) {
  ProbeParameters p;
  p.flags = flags;
  p.needs = needs;
  p.probe = &probe_;
  return p;
}

std::vector<std::string> ShaderTest::LogLines() const {
  std::vector<std::string> lines;
  std::ifstream in(log_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::int32_t ShaderTest::ConnectionCount() {
  std::int32_t n = 0;
  for (ShaderConnection* c = ShaderConnections(); c; c = c->next) ++n;
  return n;
}
