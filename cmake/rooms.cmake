# The rooms of src/ as the compiler sees them. For each row of
# cmake/rooms.txt a folder of the build holds links to the rooms that place
# may use, and nothing else; zmt_room gives a target that folder as its only
# include path into src/. A wrong include then fails to compile, in whichever
# form it is written. The path is a row's whole list, the rooms after its
# "|" (reached only through an allowed room's headers) included: the
# compiler enforces that closure, scripts/check_layers.sh the direct rooms
# and what a room's name cannot tell apart (its qt/ and headless/ folders).
set(ZMT_ROOMS_TABLE ${PROJECT_SOURCE_DIR}/cmake/rooms.txt)
set(ZMT_ROOMS_DIR ${PROJECT_BINARY_DIR}/rooms)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZMT_ROOMS_TABLE})

file(REMOVE_RECURSE ${ZMT_ROOMS_DIR})
file(STRINGS ${ZMT_ROOMS_TABLE} zmt_room_rows REGEX "^[a-z]")
foreach(row IN LISTS zmt_room_rows)
  string(REPLACE "|" " " row "${row}")
  separate_arguments(names UNIX_COMMAND "${row}")
  list(POP_FRONT names place)
  string(REPLACE "/" "_" folder "${place}")
  file(MAKE_DIRECTORY ${ZMT_ROOMS_DIR}/${folder})
  foreach(name IN LISTS names)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${name})
      message(FATAL_ERROR "cmake/rooms.txt: ${place} names ${name}, which src/ does not have")
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${ZMT_ROOMS_DIR}/${folder}/${name} SYMBOLIC)
  endforeach()
endforeach()

# Gives TARGET the include path of PLACE (a row of cmake/rooms.txt). A
# source directly in src/ is compiled through a link in the room's folder:
# a quoted include is first looked up beside the file that includes it, and
# beside a start-up file lies all of src/.
function(zmt_room target place)
  string(REPLACE "/" "_" folder "${place}")
  set(room ${ZMT_ROOMS_DIR}/${folder})
  if(NOT IS_DIRECTORY ${room})
    message(FATAL_ERROR "${target}: ${place} has no row in cmake/rooms.txt")
  endif()
  target_include_directories(${target} PRIVATE ${room})
  get_target_property(sources ${target} SOURCES)
  set(compiled)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "/" AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${source})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${room}/${source} SYMBOLIC)
      list(APPEND compiled ${room}/${source})
    else()
      list(APPEND compiled ${source})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${compiled})
endfunction()
