#pragma once
// Shader instances of the test shader libraries (tests/shaders), set up from
// override records built in memory, with a file-name table naming each
// library without its "_64" and a log file the libraries append to.
#include <cstdint>
#include <string>
#include <vector>

#include "override_fixture.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/tests/shaders/probe_shader.h"

class ShaderTest : public OverrideTest {
 protected:
  using OverrideTest::Open;
  void SetUp() override;
  void TearDown() override;

  // A table entry for the test library `name` (as the control file names
  // it: without "_64"); its index.
  std::int32_t ShaderFile(const std::string& name);
  // A group in the frame's list with an identity matrix.
  GroupRec* Group();

  struct Override {
    float amount = 1;
    float bumpScale = 1;
    std::uint32_t kindWord = 0;
    std::uint32_t blend = 0;
    float extent[3] = {0, 0, 0};
    float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::uint8_t> data;        // the parameter data; the probe's parameters when empty
    std::vector<std::uint8_t> relocation;  // a 'SHA2' table as the reader leaves it, or none
  };
  // ShaderSetup with the override and the probe's parameters; the instance
  // appended to the group, or null.
  ShaderInstance* Setup(GroupRec* g, std::int32_t file, const ProbeParameters& p, const Override& o);
  ShaderInstance* Setup(GroupRec* g, std::int32_t file, const ProbeParameters& p) { return Setup(g, file, p, Override{}); }
  // Setup, then ShaderOpen.
  ShaderInstance* Open(GroupRec* g, std::int32_t file, const ProbeParameters& p, const Override& o);
  ShaderInstance* Open(GroupRec* g, std::int32_t file, const ProbeParameters& p) { return Open(g, file, p, Override{}); }
  // Parameters whose observations go to probe_.
  ProbeParameters Probed(std::uint32_t flags, std::uint32_t needs = 0);
  // The lines the libraries logged.
  std::vector<std::string> LogLines() const;
  static std::int32_t ConnectionCount();

  ProbeRecord probe_;
  std::string log_;
};
