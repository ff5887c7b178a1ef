# Fails when a source of the curve engine or of the channels includes a header
# of a library built on it: curves may include only its own headers (and the
# base library's); channels no scene header.  Tests are not libraries and may.
# Run as: cmake -DROOT=<repository> -P library_order.cmake
set(faults)
function(check folder pattern)
  file(GLOB sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^#include \"animator/")
    foreach(line ${lines})
      if(line MATCHES "${pattern}")
        list(APPEND faults "${source}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()
check(animator/channels/curves "^#include \"animator/(scene|channels/[a-z_]+\\.h)")
check(animator/channels "^#include \"animator/scene/")
if(faults)
  string(REPLACE ";" "\n" text "${faults}")
  message(FATAL_ERROR "headers of a library built on this one:\n${text}")
endif()
message(STATUS "library order kept")
