#pragma once
// The anchor of the bridge benchmarks: a bare SOCK_SEQPACKET ping-pong
// between this process and a child of it.
#include <cstddef>

// Seconds per round trip: `request` bytes there and `answer` bytes back.
double PingPongSeconds(std::size_t request, std::size_t answer, int rounds);
