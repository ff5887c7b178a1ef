#pragma once
// Puts the rigid-body properties and sessions into the slots the scene,
// the files and the shell reach them through, registers the project FORM
// 'blst' with its resolvers, and adds the reset and exit work.
void Dynamics_Install();
// Tests: every slot and registration taken out again.
void Dynamics_Uninstall();

// A selection set about to go: the exclusions and sessions naming it drop it.
void Dynamics_ForgetSelectionSet(void* set);
// Merging another project: the open project's sessions are set aside, then
// joined with the merged ones, or given back when the merge failed.
void Dynamics_SetAsideForMerge();
void Dynamics_JoinAfterMerge();
void Dynamics_RestoreAfterFailedMerge();
