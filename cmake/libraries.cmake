# The libraries of TORVA: one static library per folder of src/, linked in
# four layers so that every call between folders is a declared dependency:
#
#   torva_driver     the driver, which names the process folders: run/ loop,
#                    process table, run modes, model_state; input/ card
#                    dispatch
#   process layer    torva_surface, torva_channel, torva_subsurface,
#                    torva_output, torva_transport, torva_sewer,
#                    torva_calibration: each names the others it calls
#   torva_input      the readers (lines, tokens, cards, maps, tables, series)
#   torva_run        the ground floor (clock, events, errors, files, arrays)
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
set(TORVA_FOLDERS run input ${TORVA_PROCESSES})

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
  # The project file reader calls the readers of the cards that take effect
  # at once (XY boundary files, nutrient container).
  input/project_file.cpp    torva_driver
  # The run parameters, the grid's set-up steps and the per-cell arrays
  # fill the records of every process.
  run/run_parameters.cpp    torva_driver
  run/grid_steps.cpp        torva_driver
  run/cell_arrays.cpp       torva_driver
  # The exchange steps pass what one process leaves for another, so they
  # name both.
  run/exchange_steps.cpp    torva_driver
  run/still_channel_exchange.cpp torva_driver
  run/sewer_exchange.cpp    torva_driver
  run/weather_exchange.cpp  torva_driver
  run/event_exchange.cpp    torva_driver
  run/overland_exchange.cpp torva_driver
  # The rows and verbs of the processes that work on views build the view
  # from model_state, which names every process.
  run/sewer_verbs.cpp       torva_driver
  run/weather_rows.cpp      torva_driver
  run/calibration_verbs.cpp torva_driver
  run/constituents_verbs.cpp torva_driver
  run/channel_sediment_exchange.cpp torva_driver
  # The channel network's verbs and steps build its view of the run and set
  # up, beside the channel, what the other processes join to the network.
  run/channel_verbs.cpp     torva_driver
  # The outputs' verbs and steps build the writers' and the summaries' views
  # of the run.
  run/output_verbs.cpp      torva_driver
  run/surface_restart_exchange.cpp torva_driver
  # The driver's adapters of a converted process: its verbs and loop steps
  # build the process's view from model_state.
  run/overland_verbs.cpp    torva_driver
  run/subsurface_verbs.cpp  torva_driver
  run/sediment_verbs.cpp    torva_driver
  run/rainfall_verbs.cpp    torva_driver
  # A calibration trial runs the whole project.
  calibration/calib_trial.cpp torva_driver
)

# The layer of each library, and which libraries each may call besides
# torva_run, which every library may call. A new call between folders adds
# its edge here; an edge may point down the layers, or across within the
# process layer (checked below).
set(TORVA_LAYER_run    0)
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
list(REMOVE_ITEM TORVA_SOURCES_torva_run ${CMAKE_SOURCE_DIR}/src/run/main.cpp)
set(TORVA_SOURCES_torva_driver "")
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

set(TORVA_LIBRARIES torva_run)
foreach(name ${TORVA_FOLDERS} driver)
  if(NOT name STREQUAL "run")
    list(APPEND TORVA_LIBRARIES torva_${name})
  endif()
endforeach()

foreach(lib ${TORVA_LIBRARIES})
  add_library(${lib} STATIC ${TORVA_SOURCES_${lib}})
  torva_unity(${lib})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  string(REPLACE "torva_" "" name ${lib})
  if(lib STREQUAL "torva_run")
    target_link_libraries(${lib} PUBLIC OpenMP::OpenMP_CXX)
  else()
    target_link_libraries(${lib} PUBLIC ${TORVA_DEPS_${name}} torva_run)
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
add_custom_target(link_check ALL)
foreach(lib ${TORVA_LIBRARIES})
  string(REPLACE "torva_" "" name ${lib})
  add_executable(link_check_${lib} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/link_check_main.cpp
                 $<TARGET_OBJECTS:${lib}>)
  if(lib STREQUAL "torva_run")
    target_link_libraries(link_check_${lib} PRIVATE OpenMP::OpenMP_CXX)
  else()
    target_link_libraries(link_check_${lib} PRIVATE ${TORVA_DEPS_${name}} torva_run)
  endif()
  add_dependencies(link_check link_check_${lib})
endforeach()

# What the program, the tests, the benchmarks and the fuzz targets link:
# the driver and, through it, every layer below.
add_library(torva_core INTERFACE)
target_link_libraries(torva_core INTERFACE torva_driver)
