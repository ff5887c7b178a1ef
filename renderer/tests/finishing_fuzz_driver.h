#pragma once
// Outside files read by the commands that finish a job's output: a frame
// file converted to 256 colours, warp views made a scene, and a sound file
// added to a movie.  Each run checks what callers rely on: a refused input
// leaves the output as it was and nothing beside it, an accepted one gives
// a readable output.  Shared by the fuzz programs (fuzz/) and the test that
// replays their seeds (tests/data/fuzz/<kind>/).
#include <cstddef>
#include <cstdint>
#include <string>

namespace FinishingFuzz {

enum class Kind { kFrames, kViews, kSound };

// Prepares the renderer's memory budget, file layer and host record once
// per process; the files of the runs live in `folder`.
void Initialize(const std::string& folder);
enum class Outcome { kBroken, kRefused, kAccepted };
// kBroken when the outcome breaks the rules above.
Outcome Run(Kind kind, const std::uint8_t* data, std::size_t size);

}  // namespace FinishingFuzz
