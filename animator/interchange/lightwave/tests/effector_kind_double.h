#pragma once
// A double of the effector kind, whose own library stands above this one:
// effector records with the transform channels and the effector folder, so
// that the reader's objects, bones and motions have somewhere to go.
#include "animator/elements/records/element_kind_records.h"

class ElementKindRoutines;
class FWString;
class KindChannelTable;

// A new effector (not yet in the scene) with its transform channels and the
// effector folder 2000 (bone length 2010, strength 2020, ranges 2030-2060,
// end vector 2070).  A null name takes the kind's default.
Element* NewEffectorElement(const FWString* name);
void CopyEffectorElement(const Element* source, Element* target);
void FreeEffectorElement(Element* element);
// The element's effector record, or null for another kind.
EffectorElement* Effector_Record(Element* element);

ElementKindRoutines& Effector_KindRoutines();
const KindChannelTable& Effector_ChannelTable();
// Puts the kind into the scene's tables; Uninstall takes it out again.
void Effectors_Install();
void Effectors_Uninstall();
