#pragma once
// Small services of the frame output: flattening a row over the background,
// handing finished rows to the host's preview, and the host's movie and
// picture compression of a finished frame (CompressFrame, OutputStage.h).
#include <cstdint>

struct LRect;
struct UFFileRec;

// Flattens a row of pixels (bytes alpha, red, green, blue) over the colour
// word in place: opaque pixels stay, empty ones become the colour, others
// are mixed by their alpha and made opaque.  A run of equal pixels is
// blended once.  Returns the last partly transparent input word blended.
std::uint32_t StripAlpha(unsigned char* row, std::uint32_t colour, std::int32_t count);

// Hands the band's finished rows to the host's preview.
void WriteThumbnail(unsigned char* const* rows, const LRect* band);

// The host's compression with the job's settings: the image added to the
// movie ('I2QT'), or with no movie the picture compressed in place ('CMPC').
// The status is marked complete when the host showed one.
void HostCompress(UFFileRec* image, UFFileRec* movie);

// The movie writer's memory: blocks of the memory budget (null when it
// refuses), for its frame table and for the movie atom it reads back.
void* MovieAllocPerm(std::uint64_t size);
void* MovieAllocTemp(std::uint64_t size);
