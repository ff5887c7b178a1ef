#pragma once
// Render jobs published through the animation program's hand-off into the
// current jobs root, for the tests and the benchmark.
#include <cstdint>
#include <string>

namespace control_test {

// Frames 1..count with control files whose main output is "Frame" and
// seven digits in `scratch` + "out/", the job's output there too; frame
// `missingInputFrame` also names a missing input.  Answers the job's folder name.
std::string PublishTestJob(const std::string& scratch, const std::string& name, std::int32_t count,
                           std::uint32_t outputType, const std::string& outputLeaf, bool movie = false,
                           bool strips = false, std::int32_t missingInputFrame = 0);

}  // namespace control_test
