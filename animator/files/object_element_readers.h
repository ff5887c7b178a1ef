#pragma once
// The element readers of object files, for start-up to install in
// ObjectFormReaders.  A failure other than a cancel shows its caution alert
// (string list 25102: 26 camera, 27 light, 28 group, 93 effector; none for
// smoke) and is passed on.
#include "animator/files/object_form_reading.h"

class ObjectElementReaders : public ObjectFormReaderServices {
 public:
  ObjectReadResult ReadObjectCamera(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) override;
  ObjectReadResult ReadObjectLight(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) override;
  ObjectReadResult ReadObjectSmoke(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) override;
  ObjectReadResult ReadObjectGroup(Atlas::Strm_Stream& s, std::uint32_t size, Element* modelFile,
                                   std::int32_t n) override;
  ObjectReadResult ReadObjectEffector(Atlas::Strm_Stream& s, std::uint32_t size, std::int32_t n) override;
};

// Installs the readers into ObjectFormReaders (start-up).
void Files_InstallObjectElementReaders();
