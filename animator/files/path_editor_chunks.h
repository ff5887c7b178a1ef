#pragma once
// The path window's editor state in its window record: FORM 'pedt' with the
// graph's scales, grid, snap, ruler, selections and colours, its channel
// entries (FORM 'list') and the rows of its channel list (FORM 'hier').
// Entries are read unbound: the window binds them to channels afterwards.
#include <cstdint>

#include "animator/channels/fcurve_view.h"
#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}
class FWChannelNode;
class FWChannelNodeManager;

// Folder rows nest at most this deep in a record read back.
constexpr int kPathNodeNestingLimit = 64;
// The answer of a record refused: nesting too deep, counts the chunk cannot
// hold, or a chunk cut short.
constexpr int kPathReadRefused = 3;

void WritePathEditorState(Atlas::Strm_Stream& s, const FCurveView& state, const FWChannelNode* firstRow,
                          std::int16_t doff, std::int16_t focs);
// Reads a 'pedt' body of `size` bytes into the state; the rows read are
// owned by `owner` and the first one is answered in `firstRow` (the caller
// owns them).  0, or kPathReadRefused with the state's entries emptied and
// no rows made.  Steps and divisions of 0 or less, and numbers that are
// not finite, keep the state's own; a member scale that is not finite is 1.
int ReadPathEditorState(Atlas::Strm_Stream& s, std::uint32_t size, FCurveView& state, FWChannelNodeManager* owner,
                        FWChannelNode** firstRow, std::int16_t* doff, std::int16_t* focs);
// The FORM 'list' body into the set (emptied first); throws on a cut body.
void ReadPathMemberList(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t version, FCurveSet& set);
// A counted list of rows from the node and its following siblings.
void WriteChannelNodeList(Atlas::Strm_Stream& s, const FWChannelNode* first);

// The path window's side of its window record: while the window exists it
// writes its 'pedt' and takes one read back; its entries are bound to their
// channels once the whole project is read.
class PathEditorStateServices {
 public:
  virtual ~PathEditorStateServices() = default;
  virtual bool PathWindowOpen() = 0;
  virtual void WritePathState(Atlas::Strm_Stream& s) = 0;
  virtual void ReadPathState(Atlas::Strm_Stream& s, std::uint32_t size) = 0;
  virtual void FinishPathStateRead() = 0;
};
using PathEditorStateOwner = ServiceSlot<PathEditorStateServices>;
