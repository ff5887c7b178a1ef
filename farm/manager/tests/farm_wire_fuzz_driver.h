#pragma once
// Outside bytes as what a peer sends a farm slave on one connection: the
// framing's receive (RTP_Server, with or without the keep limit an
// unverified peer gets) and the render-control decoding and handling of
// every request (RCP_HandleRequest in a work folder of the run's own), the
// same bytes also decoded as a slave's answer would be.  Each run checks
// what callers rely on: no exception but the layers' own, no file written
// outside the work folder, and every byte of the payload budget given back
// when the connection ends.  Shared by the fuzz program (fuzz/) and the
// test that replays its seeds (tests/data/fuzz/wire/) and a fixed number of
// their mutations.
#include <cstddef>
#include <cstdint>
#include <string>

namespace FarmWireFuzz {

// The listener, the file types and the folders of the runs (in `folder`),
// once per process.
void Initialize(const std::string& folder);
enum class Outcome { kBroken, kRefused, kAccepted };
// The first byte chooses the serving end's limits (bit 0: the keep limit of
// an unverified peer; bit 1: a payload budget of 64 KB); the rest is the
// stream.  kAccepted when a request of a known command was decoded whole.
Outcome Run(const std::uint8_t* data, std::size_t size);

}  // namespace FarmWireFuzz
