# Puts the files named after "--" into FOLDER under their own names, each a
# hard link (a copy where no link can be made), then touches STAMP.
# Usage: cmake -DFOLDER=dir -DSTAMP=file -P front_end_beside.cmake -- FILE...
set(files)
set(after_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 0 ${last})
  if(after_dashes)
    list(APPEND files "${CMAKE_ARGV${i}}")
  elseif("${CMAKE_ARGV${i}}" STREQUAL "--")
    set(after_dashes TRUE)
  endif()
endforeach()
foreach(file ${files})
  get_filename_component(name "${file}" NAME)
  # A new build of the file is a new file: the old link would keep the old one.
  file(REMOVE "${FOLDER}/${name}")
  file(CREATE_LINK "${file}" "${FOLDER}/${name}" COPY_ON_ERROR)
endforeach()
file(TOUCH "${STAMP}")
