#pragma once
// Plug-in notices: scene events are queued while the scene changes and handed
// to every interested instance in passes, one 'PINF' call per instance with
// one shared record.  Passes repeat while plug-ins keep the scene busy.
#include <cstdint>
#include <vector>

#include "animator/scene/rigging_services.h"
#include "plugins/abi/plugin_records.h"

struct Element;
struct PlugInInstance;
struct ChannelTiming;

// Notices are queued only while a project is open and once a time pass was
// delivered since it opened; before that they are dropped.
void PlugInNotices_ProjectOpened();
void PlugInNotices_ProjectClosed();

// Queues (element, second, code) unless the gate is closed or the element is
// none; outside a run it posts change code 52.  Elements are kept by id: a
// deleted element is freed before the pass reads its notice.
void PluginHost_NotifyElement(Element* element, Element* second, std::int32_t code);
// Queues a selection notice (none: the selection was cleared, and the queue
// is emptied first) and posts change code 53.
void PlugInNotifySelection(Element* element, bool selected);

void PlugInBeginTimePass();
void PlugInBeginDragPass(std::int32_t viewIndex);
// Mode 2 at the record's frame and time (the current ones for none).
void PlugInBeginTimeRecordPass(const ChannelTiming* time);
void PlugInEndPass();
// While a run is open and collecting, the list's entries join the notices.
void PlugInCollectSolved(const DependencyList& solved);

// Sends the record to one instance: only with 'INFO' flag bit 29, and in the
// selection mode bit 28 too.  The answer is not judged.
void PlugInCallPlugInInfo(PlugInNoticeRecord& record, PlugInInstance* instance);
// Builds and sends one pass; false when it failed.
bool PlugInDeliverPass();
// The loops of a time change (after PlugInBeginTimePass and the constraints),
// of change codes 49, 52 and 53, and of a constraint solve during a drag.
// A run ends after kPlugInMaxPasses passes, what is left waiting for the
// next change: a plug-in that changes a channel in every pass would never
// let the loop end.
inline constexpr int kPlugInMaxPasses = 100;
void PlugInDeliverTimePass();
void PlugInDeliverQueued();
void PlugInDeliverAll();
void PlugInDeliverDuringSolve();
void PlugInDeliverSelection();

// Where the run stands (tests and the views' drag).
struct PlugInNoticeState {
  bool open = false;
  bool drag = false;
  bool solving = false;
  bool collecting = false;
  std::int32_t viewIndex = 0;
  std::int32_t timePasses = 0;  // delivered since the project opened
  std::size_t queued = 0;
  std::size_t selectionQueued = 0;
};
PlugInNoticeState PlugInNotices_State();
// Forgets queues, run and gate (a program's end, tests).
void PlugInNotices_Reset();
