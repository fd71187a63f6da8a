# The libraries of TORVA: one static library per folder of src/, linked in
# layers so that every call between folders is a declared dependency:
#
#   torva_driver       the driver: names the process folders
#     |                (run/ loop, process table, run modes, model_state;
#     |                 input/ set-up sequence and card dispatch)
#   torva_surface ---> torva_channel, torva_subsurface, torva_output,
#     |                torva_transport, torva_calibration
#   torva_sewer, torva_channel, torva_subsurface, torva_output,
#   torva_transport, torva_calibration
#     |
#   torva_input        the readers (lines, tokens, maps, tables, series)
#     |
#   torva_run          the ground floor (clock, events, errors, files, arrays)
#
# Every folder's sources are globbed, so a new file joins its folder's
# library without an edit here. The few files that stand in another layer
# than their folder's are listed in TORVA_PLACED_SOURCES with the reason.
#
# The link checks (link_check_<library>) link every object of a library
# against the libraries it declares and nothing else: a call in a direction
# not declared here is an undefined reference and fails the build.

set(TORVA_FOLDERS run input surface channel subsurface output transport sewer calibration)

# <file under src/> <library>: files placed in another library than their
# folder's.
set(TORVA_PLACED_SOURCES
  # The driver: the time loop, the process table, the run modes and the
  # creation of model_state name every process folder.
  run/run_simulation.cpp    torva_driver
  run/process_table.cpp     torva_driver
  run/command_line.cpp      torva_driver
  run/progress.cpp          torva_driver
  run/model_state.cpp       torva_driver
  # The card records start and end the XY records (output/) and the
  # nutrient container (transport/) they hold.
  run/cards.cpp             torva_driver
  # The set-up sequence calls the set-up reader of every process; the project
  # file reader calls the readers of the cards that take effect at once
  # (XY boundary files, nutrient container) and the run parameters read the
  # project file.
  input/grid_setup.cpp      torva_driver
  input/project_file.cpp    torva_driver
  input/run_parameters.cpp  torva_driver
  # The subsurface tables (wells, Richards soils) hand their rows to the
  # subsurface's own builders, so they build with the subsurface.
  input/mapping_table_soil.cpp torva_subsurface
)

# Which libraries each library may call, besides torva_run, which every
# library may call. A new call between folders adds its edge here; the edges
# must not close a cycle (checked below).
set(TORVA_DEPS_input       "")
set(TORVA_DEPS_channel     torva_input)
set(TORVA_DEPS_subsurface  torva_input)
set(TORVA_DEPS_output      torva_input)
set(TORVA_DEPS_transport   torva_input)
set(TORVA_DEPS_sewer       torva_input)
set(TORVA_DEPS_calibration torva_input)
set(TORVA_DEPS_surface     torva_input torva_channel torva_subsurface torva_output torva_transport
                           torva_calibration)
set(TORVA_DEPS_driver      torva_input torva_surface torva_channel torva_subsurface torva_output
                           torva_transport torva_sewer torva_calibration)

# Sources of every library: its folder's glob minus the placed files, plus
# the files placed in it.
foreach(folder ${TORVA_FOLDERS})
  file(GLOB TORVA_SOURCES_torva_${folder} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
endforeach()
list(REMOVE_ITEM TORVA_SOURCES_torva_run ${CMAKE_SOURCE_DIR}/src/run/main.cpp)
set(TORVA_SOURCES_torva_driver "")
set(placed ${TORVA_PLACED_SOURCES})
while(placed)
  list(POP_FRONT placed file lib)
  get_filename_component(folder ${file} DIRECTORY)
  list(REMOVE_ITEM TORVA_SOURCES_torva_${folder} ${CMAKE_SOURCE_DIR}/src/${file})
  list(APPEND TORVA_SOURCES_${lib} ${CMAKE_SOURCE_DIR}/src/${file})
endwhile()

set(TORVA_LIBRARIES torva_run)
foreach(name ${TORVA_FOLDERS} driver)
  if(NOT name STREQUAL "run")
    list(APPEND TORVA_LIBRARIES torva_${name})
  endif()
endforeach()

foreach(lib ${TORVA_LIBRARIES})
  add_library(${lib} STATIC ${TORVA_SOURCES_${lib}})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  string(REPLACE "torva_" "" name ${lib})
  if(lib STREQUAL "torva_run")
    target_link_libraries(${lib} PUBLIC OpenMP::OpenMP_CXX)
  else()
    target_link_libraries(${lib} PUBLIC ${TORVA_DEPS_${name}} torva_run)
  endif()
endforeach()

# The declared edges form no cycle: a depth-first walk that meets a library
# still on its path stops the configuration.
function(torva_check_acyclic lib path)
  if(lib IN_LIST path)
    list(APPEND path ${lib})
    string(REPLACE ";" " -> " cycle "${path}")
    message(FATAL_ERROR "library dependencies form a cycle: ${cycle}")
  endif()
  list(APPEND path ${lib})
  string(REPLACE "torva_" "" name ${lib})
  foreach(dep ${TORVA_DEPS_${name}})
    torva_check_acyclic(${dep} "${path}")
  endforeach()
endfunction()
foreach(lib ${TORVA_LIBRARIES})
  torva_check_acyclic(${lib} "")
endforeach()

# One link check per library: all of its objects, its declared libraries,
# and an empty main.
add_custom_target(link_check ALL)
foreach(lib ${TORVA_LIBRARIES})
  add_executable(link_check_${lib} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/link_check_main.cpp)
  target_link_libraries(link_check_${lib} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  add_dependencies(link_check link_check_${lib})
endforeach()

# What the program, the tests, the benchmarks and the fuzz targets link:
# the driver and, through it, every layer below.
add_library(torva_core INTERFACE)
target_link_libraries(torva_core INTERFACE torva_driver)
