#pragma once
// Finishing a group once its geometry is in: its facets are checked,
// projected and culled, and a group of which nothing can be drawn leaves the
// frame.  The groups of a model plug-in are rebuilt after the plug-in ran:
// each is replaced by a copy with a layout derived anew, which takes over its
// coordinates and receives its facets again.
struct GroupRec;

// The group's geometry is complete.  The group may be deleted.
void FinishGroup(GroupRec* group);
// Projection of a group the frame set-up has just displaced.  The group may
// be deleted.
void ProjectGroup(GroupRec* group);
// Replaces a plug-in group (or child) by its rebuilt copy at the end of the
// list; the group given is always deleted.
void CopyGroup(GroupRec* group);
// Moves the sections of each of the source's coordinate records from its
// layout to the target's, in place (the records keep the source's spacing).
void PackGroupCoordinates(GroupRec* source, GroupRec* target);
