#pragma once
// The glossy extension of a ray array: how many glossy rays follow its base rays.
struct CRayArray;
struct GIBufferSettings;

// Sets the array's glossy ray count from the settings; `main` is the array
// whose requested count (at least 10) is the settings' ray count.
void GetNumGlossy(CRayArray* array, const GIBufferSettings& settings, bool main);
