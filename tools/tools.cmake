# Content tools that live in their own folder under tools/, and the runtime
# resource store they fill.
#
# The store is ${CMAKE_BINARY_DIR}/assets, found beside the game binary: a
# copy of the source assets/ plus everything the tools generate into it.

file(GLOB SUNNYSIDE_SYNTH_SOUNDS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/synth_sounds/*.cpp)
add_executable(synth_sounds ${SUNNYSIDE_SYNTH_SOUNDS_SOURCES})
target_compile_options(synth_sounds PRIVATE ${SUNNYSIDE_WARNINGS})

file(GLOB SUNNYSIDE_MAKE_STAGES_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_stages/*.cpp)
add_executable(make_stages ${SUNNYSIDE_MAKE_STAGES_SOURCES})
target_compile_options(make_stages PRIVATE ${SUNNYSIDE_WARNINGS})
target_link_libraries(make_stages PRIVATE nlohmann_json::nlohmann_json)
# The hand-drawn stages and the worlds first, then the generated stages.
set(SUNNYSIDE_STAGE_LAYOUTS ${CMAKE_SOURCE_DIR}/tools/make_stages/stages.json
    ${CMAKE_SOURCE_DIR}/tools/make_stages/generated.json)

set(SUNNYSIDE_BUILD_ASSETS ${CMAKE_BINARY_DIR}/assets)
set(SUNNYSIDE_ASSETS_STAMP ${CMAKE_BINARY_DIR}/CMakeFiles/sunnyside_assets.stamp)
file(GLOB_RECURSE SUNNYSIDE_SOURCE_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)

# An empty assets/ is not kept by version control, so a fresh checkout may
# have none; then there is nothing to copy.
set(SUNNYSIDE_COPY_ASSETS)
if(EXISTS ${CMAKE_SOURCE_DIR}/assets)
  set(SUNNYSIDE_COPY_ASSETS
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets ${SUNNYSIDE_BUILD_ASSETS})
endif()

add_custom_command(
  OUTPUT ${SUNNYSIDE_ASSETS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SUNNYSIDE_BUILD_ASSETS}
  ${SUNNYSIDE_COPY_ASSETS}
  COMMAND synth_sounds ${SUNNYSIDE_BUILD_ASSETS}
  COMMAND make_stages ${SUNNYSIDE_STAGE_LAYOUTS} ${SUNNYSIDE_BUILD_ASSETS}
  COMMAND ${CMAKE_COMMAND} -E touch ${SUNNYSIDE_ASSETS_STAMP}
  DEPENDS synth_sounds make_stages ${SUNNYSIDE_STAGE_LAYOUTS} ${SUNNYSIDE_SOURCE_ASSET_FILES}
  COMMENT "Building the resource store in ${SUNNYSIDE_BUILD_ASSETS}"
  VERBATIM)
add_custom_target(sunnyside_assets ALL DEPENDS ${SUNNYSIDE_ASSETS_STAMP})

# The game and the tests read the store, so it is built before them. The test
# target may be defined after this file is read; then the wiring waits for
# the end of the top-level file.
function(sunnyside_wire_assets)
  add_dependencies(sunnyside sunnyside_assets)
  add_dependencies(sunnyside_tests sunnyside_assets)
  target_compile_definitions(sunnyside_tests PRIVATE
    SUNNYSIDE_BUILD_ASSETS="${SUNNYSIDE_BUILD_ASSETS}"
    SUNNYSIDE_SYNTH_SOUNDS="$<TARGET_FILE:synth_sounds>")
endfunction()
if(TARGET sunnyside AND TARGET sunnyside_tests)
  sunnyside_wire_assets()
else()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sunnyside_wire_assets)
endif()

# The stage solver plays stages headless in-process, so it links the game.
file(GLOB SUNNYSIDE_SOLVE_STAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/solve_stage/*.cpp)
add_executable(solve_stage ${SUNNYSIDE_SOLVE_STAGE_SOURCES})
target_compile_options(solve_stage PRIVATE ${SUNNYSIDE_WARNINGS})
target_link_libraries(solve_stage PRIVATE ${SUNNYSIDE_LIB_WHOLE})
add_dependencies(solve_stage sunnyside_assets)

# A batch of attempts that shares one start of the game plays every plan as a
# whole run of it would: the kept plan and random ones on the stages with
# magnets, coils, gates and a ledge.
add_test(NAME SolveStage.SharedStartPlaysAsAWholeRun
  COMMAND solve_stage --compare --stages 18-24 --jobs 2 --out ${CMAKE_SOURCE_DIR}/tests/data/stages)

# The solver's parts on their own: its plans of presses and drags, and the
# workers that take stages side by side.
file(GLOB SUNNYSIDE_SOLVE_STAGE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/solve_stage/tests/*.cpp)
set(SUNNYSIDE_SOLVE_STAGE_PARTS ${SUNNYSIDE_SOLVE_STAGE_SOURCES})
list(FILTER SUNNYSIDE_SOLVE_STAGE_PARTS EXCLUDE REGEX "/main\\.cpp$")
add_executable(solve_stage_tests ${SUNNYSIDE_SOLVE_STAGE_TESTS} ${SUNNYSIDE_SOLVE_STAGE_PARTS})
target_compile_options(solve_stage_tests PRIVATE ${SUNNYSIDE_WARNINGS})
target_link_libraries(solve_stage_tests PRIVATE ${SUNNYSIDE_LIB_WHOLE} GTest::gtest_main)
gtest_discover_tests(solve_stage_tests DISCOVERY_TIMEOUT 60)

# The same for stages won by a drag to aim: the kept drag, drags near it and
# random ones.
add_test(NAME SolveStage.DragsPlayAsAWholeRun
  COMMAND solve_stage --compare --stages 130-131 --jobs 2 --out ${CMAKE_SOURCE_DIR}/tests/data/stages)
