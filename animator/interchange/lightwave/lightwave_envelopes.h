#pragma once
// LightWave envelopes: motion blocks (nine transform channels), parameters
// given as a number or as an envelope of TCB keys, and envelope files
// ("LWEN").  Versions 3 and above use the keyword form, 1 and 2 bare numbers;
// version 1 gives key times as frames.
#include <cstdint>
#include <vector>

class TokenFile;
class LightWaveSceneReader;
struct Channel;
struct CurveBlock;
struct Element;

struct LightWaveKey {
  double time = 0;  // seconds
  double value = 0;
  double tension = 0, continuity = 0, bias = 0;
  std::int32_t span = 0;
};

// A motion block after its keyword into the element's transform channels;
// below version 3 "(unnamed)" comes first.  A null element reads and drops.
void LightWaveReadItemMotion(LightWaveSceneReader& reader, Element* element);
// A number or "(envelope)" with its keys into the channel; null drops.
void LightWaveReadChannelValue(LightWaveSceneReader& reader, Channel* channel);
void LightWaveReadElementValue(LightWaveSceneReader& reader, Element* element, std::int32_t id);
void LightWaveReadElementValueConverted(LightWaveSceneReader& reader, Element* element, std::int32_t id,
                                        double (*convert)(double));
void LightWaveSkipValue(LightWaveSceneReader& reader);
// Three envelopes (red, green, blue, fractions) merged into the keys of one
// colour channel; null drops.
void LightWaveReadColorEnvelope(LightWaveSceneReader& reader, Channel* colour);

// The keys stored in a channel: one key makes a constant at its time,
// several make TCB keys.
void LightWaveStoreKeys(Channel* channel, const std::vector<LightWaveKey>& keys);

// An envelope file into the curve: "LWEN", a version word, a channel count
// of 1, the key count and per key value, time, linear flag, tension,
// continuity and bias.  Unit 1 reads frames, 2 seconds.  The curve changes
// only once every key was read; a file that is no envelope of one channel
// leaves it as it was (false).  A file cut after its mark, a key count the
// file cannot hold, keys cut short, or numbers a key cannot hold (beyond
// single precision, frames at or beyond the ends of the 32-bit range) raise a
// LightWaveImportException with the line.
bool LightWaveEnvelopeImport(TokenFile& reader, std::uint32_t fileSize, int unit, CurveBlock* curve);

// Every key needs at least this many bytes: a count beyond what is left of
// the file is refused before anything is read for it.
void LightWaveCheckCount(std::int64_t count, std::uint32_t bytesPerItem, std::uint32_t bytesLeft, std::int32_t code,
                         std::int32_t line);
