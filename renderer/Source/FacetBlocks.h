#pragma once
// A compacting facet stage in blocks of facets: judge(facet) runs on the
// render threads, changes only its own facet and answers a word of the
// stage's own; then on this thread, in the facets' order, settle(facet, word)
// answers whether the facet is kept, the kept ones packed as FacetCompactor
// packs them and the status polled after each facet.  Stops at the abort flag.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/Facets.h"
#include "renderer/services/errors/UError.h"

template <class Judge, class Settle>
void CompactFacetsInBlocks(GroupRec* group, StageStatus& status, Judge judge, Settle settle) {
  // Blocks keep the host polled between them; a block this small is judged
  // on this thread alone, where waking the team would cost more.  Facets are
  // dealt in runs, so that a thread the machine holds back delays no block.
  constexpr std::uint32_t kBlock = 32768, kAlone = 4096, kRun = 512;
  const std::int32_t threads = std::max(RendererPreferences().threadCount, 1);
  FacetCompactor facets(group);
  const std::uint32_t count = facets.Count();
  std::vector<Facet*> block(std::min(count, kBlock));
  std::vector<std::uint8_t> words(block.size());
  for (std::uint32_t first = 0; first < count && !UEAborted(); first += kBlock) {
    const std::uint32_t n = std::min(kBlock, count - first);
    // Packing writes only records already read: the block's own stay put
    // until they are settled.
    for (std::uint32_t j = 0; j < n; ++j) block[j] = facets.Read(first + j);
    if (threads > 1 && n >= kAlone) {
#pragma omp parallel for schedule(dynamic, kRun) num_threads(threads)
      for (std::int64_t j = 0; j < std::int64_t(n); ++j)
        if (!UEAborted()) words[std::size_t(j)] = judge(block[std::size_t(j)]);
    } else {
      for (std::uint32_t j = 0; j < n && !UEAborted(); ++j) words[j] = judge(block[j]);
    }
    for (std::uint32_t j = 0; j < n && !UEAborted(); ++j) {
      if (settle(block[j], words[j])) {
        facets.Keep(block[j]);
      } else {
        facets.Drop();
      }
      status.Poll(first + j);
    }
  }
  facets.Finish();
}
