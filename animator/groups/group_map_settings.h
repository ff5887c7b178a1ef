#pragma once
// Fills the MapOwners slot: what a map's render word and predicates ask of
// the group (or camera) that owns it.  Groups_Install installs it.
void GroupMapSettings_Install();
