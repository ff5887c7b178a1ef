#pragma once
// Status reporting: progress, phases and information items that reach the host
// through the job record.  Only what the services below it call is declared
// so far; the status stage defines it.

// Refreshes the status record's free-memory item from the memory budget.
// The memory error reporter calls it before composing its message.
void UpdateFreeMemoryInfo();
