# Shared build settings for project code.
# -Wno-restrict: g++ 12 reports std::string's own appends as overlapping
# copies at -O3 (a known false positive of its inliner, GCC bug 105329).
set(QUORUM_WARNINGS -Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND QUORUM_WARNINGS -Wno-restrict)
else()
  # clang builds only the fuzz targets; g++ is the warnings gate. clang also
  # flags libstdc++ 12's own use of its deprecated get_temporary_buffer.
  list(APPEND QUORUM_WARNINGS -Wno-error -Wno-deprecated-declarations)
endif()

# quorum_library(<name> SOURCES ... [DEPS ...])
# Declares the static library quorum_<name> with the project's warnings; the
# repository root is the include root, so headers are included as "lib/x/y.hpp".
function(quorum_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(quorum_${name} STATIC ${ARG_SOURCES})
    target_compile_options(quorum_${name} PRIVATE ${QUORUM_WARNINGS})
    target_include_directories(quorum_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
      target_link_libraries(quorum_${name} PUBLIC ${ARG_DEPS})
    endif()
  else()
    add_library(quorum_${name} INTERFACE)
    target_include_directories(quorum_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
      target_link_libraries(quorum_${name} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()

# quorum_gtest(<name> SOURCES ... DEPS ...)
# A GoogleTest executable registered with ctest.
function(quorum_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${QUORUM_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QUORUM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  add_test(NAME ${name} COMMAND ${name})
endfunction()
