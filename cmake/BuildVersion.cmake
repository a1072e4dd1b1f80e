# Writes the build's version source: the project version and, when the tree is a
# git checkout, its description. Run at every build; the file is only rewritten
# when its text changes, so an unchanged checkout relinks nothing.
#
# Inputs: SOURCE_DIR, OUTPUT, VERSION.
set(SUNNYSIDE_GIT_DESCRIPTION "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(
    COMMAND ${GIT_EXECUTABLE} -C "${SOURCE_DIR}" describe --tags --always --dirty
    OUTPUT_VARIABLE SUNNYSIDE_GIT_DESCRIPTION
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET
    RESULT_VARIABLE git_status)
  if(NOT git_status EQUAL 0)
    set(SUNNYSIDE_GIT_DESCRIPTION "")
  endif()
endif()
set(SUNNYSIDE_VERSION "${VERSION}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildVersion.cpp.in" "${OUTPUT}" @ONLY)
