# The libraries of TORVA: one static library per folder of src/, linked in
# four layers so that every call between folders is a declared dependency:
#
#   torva_driver     the roof: the driver, which names the process folders
#                    (run/: the set-up and time-loop sequences, the event
#                    control, process table, run modes, model_state, views,
#                    verbs and exchanges); input/ card dispatch
#   process layer    torva_surface, torva_channel, torva_subsurface,
#                    torva_output, torva_transport, torva_sewer,
#                    torva_calibration: each names the others it calls
#   torva_input      the readers (lines, tokens, cards, maps, tables, series)
#   torva_base       the ground floor (base/: clock, errors, files, arrays,
#                    threads, the run's records and the verbs' types)
#
# A library calls the layers below it and, in the process layer, the
# processes it names; processes may call each other both ways (the overland
# and the channel share the channel lakes). Every folder's sources are
# globbed, so a new file joins its folder's library without an edit here.
# The few files that stand in another library than their folder's are listed
# in TORVA_PLACED_SOURCES with the reason.
#
# The link checks (link_check_<library>) link every object of a library
# against the libraries it declares and nothing else: a call in a direction
# not declared here is an undefined reference and fails the build.

# The process folders; a new process adds its folder here (its library takes
# the folder's sources and calls what TORVA_DEPS_<folder> names, nothing by
# default).
set(TORVA_PROCESSES surface channel subsurface weather output transport sewer calibration)
set(TORVA_FOLDERS base input ${TORVA_PROCESSES})

# <file under src/> <library>: files placed in another library than their
# folder's, each with its reason. None is now: a file that needs the driver
# lives in run/, and no file outside run/ includes a header of run/ (checked
# in cmake/layer_check.cmake), placed or not.
set(TORVA_PLACED_SOURCES)

# The layer of each library, and which libraries each may call besides
# torva_base, which every library may call. A new call between folders adds
# its edge here; an edge may point down the layers, or across within the
# process layer (checked below).
set(TORVA_LAYER_base   0)
set(TORVA_LAYER_input  1)
foreach(p ${TORVA_PROCESSES})
  set(TORVA_LAYER_${p} 2)
endforeach()
set(TORVA_LAYER_driver 3)

set(TORVA_DEPS_input       "")
set(TORVA_DEPS_channel     torva_input)
set(TORVA_DEPS_subsurface  torva_input)
set(TORVA_DEPS_weather     torva_input torva_subsurface)
set(TORVA_DEPS_output      torva_input torva_transport torva_subsurface)
set(TORVA_DEPS_transport   torva_input torva_subsurface)
set(TORVA_DEPS_sewer       torva_input)
set(TORVA_DEPS_calibration torva_input)
set(TORVA_DEPS_surface     torva_input torva_weather torva_output)
set(TORVA_DEPS_driver      torva_input)
foreach(p ${TORVA_PROCESSES})
  list(APPEND TORVA_DEPS_driver torva_${p})
endforeach()

# Sources of every library: its folder's glob minus the placed files, plus
# the files placed in it.
foreach(folder ${TORVA_FOLDERS})
  file(GLOB TORVA_SOURCES_torva_${folder} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
endforeach()
# The driver is run/ (the program's main() apart).
file(GLOB TORVA_SOURCES_torva_driver CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/run/*.cpp)
list(REMOVE_ITEM TORVA_SOURCES_torva_driver ${CMAKE_SOURCE_DIR}/src/run/main.cpp)
set(placed ${TORVA_PLACED_SOURCES})
while(placed)
  list(POP_FRONT placed file lib)
  get_filename_component(folder ${file} DIRECTORY)
  list(REMOVE_ITEM TORVA_SOURCES_torva_${folder} ${CMAKE_SOURCE_DIR}/src/${file})
  list(APPEND TORVA_SOURCES_${lib} ${CMAKE_SOURCE_DIR}/src/${file})
endwhile()

# The overland schemes' block kernels vectorise only when the compiler may
# compute both arms of a select: no trapping arithmetic and no errno from
# sqrt. Neither option changes a value. No product is fused with a sum
# either, where a vector unit could (AVX-512 has fused multiply-adds of its
# own): every build rounds each operation by itself.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/surface/explicit_face_blocks.cpp
                            ${CMAKE_SOURCE_DIR}/src/surface/ade_face_blocks.cpp
                            PROPERTIES COMPILE_OPTIONS "-fno-trapping-math;-fno-math-errno;-ffp-contract=off")

set(TORVA_LIBRARIES torva_base)
foreach(name ${TORVA_FOLDERS} driver)
  if(NOT name STREQUAL "base")
    list(APPEND TORVA_LIBRARIES torva_${name})
  endif()
endforeach()

foreach(lib ${TORVA_LIBRARIES})
  add_library(${lib} STATIC ${TORVA_SOURCES_${lib}})
  torva_unity(${lib})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  string(REPLACE "torva_" "" name ${lib})
  if(lib STREQUAL "torva_base")
    target_link_libraries(${lib} PUBLIC OpenMP::OpenMP_CXX)
  else()
    target_link_libraries(${lib} PUBLIC ${TORVA_DEPS_${name}} torva_base)
  endif()
endforeach()

# Every declared edge points down the layers, or across within the process
# layer; the processes call one another in both directions, so their
# libraries stand in the link line as often as a cycle of three needs.
foreach(lib ${TORVA_LIBRARIES})
  string(REPLACE "torva_" "" name ${lib})
  foreach(dep ${TORVA_DEPS_${name}})
    string(REPLACE "torva_" "" dep_name ${dep})
    if(NOT DEFINED TORVA_LAYER_${dep_name})
      message(FATAL_ERROR "${lib} names ${dep}, which is no TORVA library")
    endif()
    if(TORVA_LAYER_${dep_name} GREATER TORVA_LAYER_${name}
       OR (TORVA_LAYER_${dep_name} EQUAL TORVA_LAYER_${name} AND NOT TORVA_LAYER_${name} EQUAL 2))
      message(FATAL_ERROR "${lib} may not call ${dep}: a library calls only the layers below it")
    endif()
  endforeach()
  if(TORVA_LAYER_${name} EQUAL 2)
    set_target_properties(${lib} PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
  endif()
endforeach()

# One link check per library: all of its objects, its declared libraries,
# and an empty main.
if(TORVA_STATIC_CHECKS)
  add_custom_target(link_check ALL)
else()
  add_custom_target(link_check)
endif()
foreach(lib ${TORVA_LIBRARIES})
  string(REPLACE "torva_" "" name ${lib})
  add_executable(link_check_${lib} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/link_check_main.cpp
                 $<TARGET_OBJECTS:${lib}>)
  if(lib STREQUAL "torva_base")
    target_link_libraries(link_check_${lib} PRIVATE OpenMP::OpenMP_CXX)
  else()
    target_link_libraries(link_check_${lib} PRIVATE ${TORVA_DEPS_${name}} torva_base)
  endif()
  add_dependencies(link_check link_check_${lib})
endforeach()

# What the program, the tests, the benchmarks and the fuzz targets link:
# the driver and, through it, every layer below.
add_library(torva_core INTERFACE)
target_link_libraries(torva_core INTERFACE torva_driver)
