# Helpers shared by every folder of the source tree.

set(ZV_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)

if(WIN32)
  set(ZV_WIN32 ON)
else()
  set(ZV_WIN32 OFF)
endif()

# A compiler cache that outlives the clone: entries live in the user's cache
# folder, and paths are taken relative to the clone so that two clones of one
# commit share them (the build folder is not part of the key).
find_program(ZV_CCACHE ccache)
if(ZV_CCACHE AND NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  set(zv_ccache_cmd env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=25G
      CCACHE_SLOPPINESS=include_file_ctime,include_file_mtime,pch_defines,time_macros ${ZV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${zv_ccache_cmd})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${zv_ccache_cmd})
endif()

# Common compile settings for project code.
add_library(zv_options INTERFACE)
target_include_directories(zv_options INTERFACE ${ZV_SRC_ROOT})
target_compile_options(zv_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# The test script builds with warnings as errors; the project's own code only.
option(ZV_WERROR "Treat warnings in the project's code as errors" OFF)
if(ZV_WERROR)
  target_compile_options(zv_options INTERFACE -Werror)
endif()
if(ZV_WIN32)
  target_compile_definitions(zv_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # The crash report captures its context and walks the stack through the
  # frame-pointer chain (32-bit x86 has no unwind tables for the walk).
  target_compile_options(zv_options INTERFACE -fno-omit-frame-pointer)
endif()

# 32-bit host programs run through qemu-i386 on hosts without 32-bit support;
# the leak checker cannot stop the world there, so it is switched off, and a
# smaller quarantine keeps the emulated address space from running out.
set(ZV_TEST_ENV "" CACHE STRING "Environment of every test executable")
if(NOT ZV_WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND EXISTS /proc/sys/fs/binfmt_misc/qemu-i386
   AND ZV_TEST_ENV STREQUAL "")
  set(ZV_TEST_ENV "ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=16" CACHE STRING "" FORCE)
endif()

# The .cpp files directly in the calling folder: *_win.cpp only in Windows
# builds, their host stand-ins *_host.cpp only elsewhere.
function(zv_folder_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ZV_WIN32)
    list(FILTER srcs EXCLUDE REGEX "_host\\.cpp$")
  else()
    list(FILTER srcs EXCLUDE REGEX "_win\\.cpp$")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# zv_library(<name> [WIN32_ONLY] [DEPS <libs>...])
# One static library per folder: every .cpp directly in the calling folder.
# Files named *_win.cpp are Windows bindings and join only the win32 build.
function(zv_library name)
  cmake_parse_arguments(ARG "WIN32_ONLY" "" "DEPS" ${ARGN})
  if(ARG_WIN32_ONLY AND NOT ZV_WIN32)
    return()
  endif()
  zv_folder_sources(srcs)
  if(NOT srcs)
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE zv_options ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC zv_options ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${name})
endfunction()

# Test code is compiled for speed of the build: GoogleTest and the common
# standard headers are parsed once per test executable (a precompiled header),
# and the tests' own code is built without full debug information (line
# tables only on the host, where the sanitizers report lines) and, in the
# Windows builds, lightly optimised: the libraries under test keep the flags
# of their build.
function(zv_test_compile_settings exe)
  target_precompile_headers(${exe} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <algorithm> <cstdint>
                            <cstring> <functional> <map> <memory> <string> <vector>)
  if(ZV_WIN32)
    target_compile_options(${exe} PRIVATE -Og -g0)
  else()
    target_compile_options(${exe} PRIVATE -g1)
  endif()
endfunction()

# zv_source_definitions(<target> NAME="value"...)
# Gives each definition only to the target's sources that use its name,
# directly or through a header of the test folders, so that a path which
# differs between clones (the source or build folder) does not keep the
# compiler cache from sharing every other object between them.
function(zv_source_definitions target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  file(GLOB_RECURSE hdrs ${PROJECT_SOURCE_DIR}/tests/*.h)
  foreach(def ${ARGN})
    string(REGEX REPLACE "=.*" "" name "${def}")
    # The headers that use the name, then those that include one of them.
    set(pattern "${name}")
    foreach(round 1 2 3)
      set(users "")
      foreach(h ${hdrs})
        file(STRINGS "${h}" hit REGEX "${pattern}" LIMIT_COUNT 1)
        if(hit)
          get_filename_component(n "${h}" NAME)
          string(REPLACE "." "\\." n "${n}")
          list(APPEND users "${n}")
        endif()
      endforeach()
      list(PREPEND users "${name}")
      list(JOIN users "|" pattern)
    endforeach()
    foreach(src ${srcs})
      if(NOT IS_ABSOLUTE "${src}")
        set(src "${dir}/${src}")
      endif()
      file(STRINGS "${src}" hit REGEX "${pattern}" LIMIT_COUNT 1)
      if(hit)
        set_property(SOURCE "${src}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS "${def}")
      endif()
    endforeach()
  endforeach()
endfunction()

# zv_test(<library> [WIN32_ONLY] [DEPS <libs>...])
# One test executable per library: every .cpp in the calling tests folder.
function(zv_test lib)
  cmake_parse_arguments(ARG "WIN32_ONLY" "" "DEPS" ${ARGN})
  if(ARG_WIN32_ONLY AND NOT ZV_WIN32)
    return()
  endif()
  if(NOT TARGET ${lib})
    return()
  endif()
  zv_folder_sources(srcs)
  if(NOT srcs)
    return()
  endif()
  set(exe test_${lib})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${lib} ${ARG_DEPS} zv_gtest_main)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  zv_test_compile_settings(${exe})
  zv_source_definitions(${exe} ZV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${exe} COMMAND ${exe} --gtest_color=no)
  set_tests_properties(${exe} PROPERTIES TIMEOUT 900)
  if(ZV_TEST_ENV)
    set_tests_properties(${exe} PROPERTIES ENVIRONMENT "${ZV_TEST_ENV}")
  endif()
endfunction()

# GoogleTest from Debian's sources, built with this build's own compiler and flags.
macro(zv_add_googletest)
  set(ZV_GTEST_SRC /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZV_GTEST_SRC} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  add_library(zv_gtest_main INTERFACE)
  target_link_libraries(zv_gtest_main INTERFACE gtest gmock gtest_main)
  # Under Wine a crash reports and fails instead of waiting on a crash dialog.
  if(WIN32)
    target_sources(zv_gtest_main INTERFACE ${PROJECT_SOURCE_DIR}/tests/TestCrashGuard_win.cpp)
  endif()
endmacro()
