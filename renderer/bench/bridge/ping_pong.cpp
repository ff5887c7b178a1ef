/*
 * Forks a child that answers each message on a socket pair and returns the parent's mean time per
 * send and receive; fork and waitpid lie outside the timed part.
 */
#include "renderer/bench/bridge/ping_pong.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

double PingPongSeconds(std::size_t request, std::size_t answer, int rounds) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) throw std::runtime_error("socketpair");
  const pid_t child = fork();
  if (child == 0) {
    // Without this close the child would hold the parent's end open itself, so its recv would not
    // return 0 at the end and waitpid would hang.
    close(ends[0]);
    std::vector<unsigned char> buffer(65536);
    while (recv(ends[1], buffer.data(), buffer.size(), 0) > 0) send(ends[1], buffer.data(), answer, 0);
    _exit(0);
  }
  close(ends[1]);
  std::vector<unsigned char> out(request), in(65536);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    send(ends[0], out.data(), out.size(), 0);
    recv(ends[0], in.data(), in.size(), 0);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(ends[0]);
  waitpid(child, nullptr, 0);
  return seconds / rounds;
}
