#pragma once
// The maps and shaders of the group a secondary ray hits, walked in list
// order at the hit.
struct RayRecord;

// Runs the hit's attachments; true when one of them did the hit's lighting
// (or the job is ending), so that the caller does not light it again.
bool ShadeHitAttachments(RayRecord* ray);
