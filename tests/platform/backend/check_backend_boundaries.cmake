# Fails when SDL or the headless backend leaks past its folder: only src/platform/backend/sdl/
# may include SDL's headers (app, platform, tools, server and benchmarks reach the window
# through the backend), and nothing in src/platform/system/ may know about headless runs
# (the backend supplies the device services instead).
#
#   cmake -DSOURCE_DIR=<repository> -P check_backend_boundaries.cmake

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(problems "")
file(GLOB_RECURSE sources LIST_DIRECTORIES false
  ${SOURCE_DIR}/src/* ${SOURCE_DIR}/bench/* ${SOURCE_DIR}/tools/* ${SOURCE_DIR}/server/*)
foreach(file IN LISTS sources)
  if(NOT file MATCHES "\\.(h|hh|hpp|c|cc|cpp|cxx|inl)$")
    continue()
  endif()
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  if(NOT rel MATCHES "^src/platform/backend/sdl/")
    file(STRINGS ${file} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]SDL")
    foreach(hit IN LISTS hits)
      string(STRIP "${hit}" hit)
      list(APPEND problems "${rel}: ${hit}")
    endforeach()
  endif()
  if(rel MATCHES "^src/platform/system/")
    file(STRINGS ${file} hits REGEX "[Hh][Ee][Aa][Dd][Ll][Ee][Ss][Ss]")
    foreach(hit IN LISTS hits)
      string(STRIP "${hit}" hit)
      list(APPEND problems "${rel}: ${hit}")
    endforeach()
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "backend boundaries crossed:\n  ${text}")
endif()
message(STATUS "backend boundaries hold")
