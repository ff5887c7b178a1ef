#pragma once
// The effector kind (element kind 6): joints and bones of a hierarchy, with
// their position, Euler rotation and scale channels and the bone folder's
// length (2010) and end vector (2070).  Effectors_Install puts the kind into
// the scene's table at start-up.
class FWString;
struct Element;

// The effectors' icon size and line width, program-wide (the preferences'
// 'icon' group 7, first and last).
inline double gEffectorIconSize = 1.0;
inline double gEffectorLineWidth = 1.0;

// A new effector named by the text, or by the kind's numbered default name.
Element* NewEffectorElement(const FWString* name);
void CopyEffectorElement(const Element* source, Element* target);
void FreeEffectorElement(Element* element);

void Effectors_Install();
void Effectors_Uninstall();
