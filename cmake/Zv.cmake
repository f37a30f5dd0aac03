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
      CCACHE_PCH_EXTSUM=1 CCACHE_SLOPPINESS=include_file_ctime,include_file_mtime,pch_defines,time_macros ${ZV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${zv_ccache_cmd})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${zv_ccache_cmd})
endif()

# clang's precompiled header records the absolute path of the header it was
# made from. The test objects name only the image (not also the header, as
# CMake's default does, which would put an absolute path on their command
# line); the cache hashes a checksum file beside the image in place of its
# bytes (zv_test_pch_target).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

# Common compile settings for project code. The include path is not one of
# them: a library sees only the folders of its layer row (zv_layer_includes).
add_library(zv_options INTERFACE)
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

# The layer rows of src/README.md: the folders each folder may include
# directly (scripts/check-layers reads the same table). A row named `X/*`
# stands for each window family folder under X.
file(STRINGS ${ZV_SRC_ROOT}/README.md zv_layer_lines REGEX "^\\| `[^`]+` \\|")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZV_SRC_ROOT}/README.md)
set(ZV_LAYER_ROWS "")
foreach(line IN LISTS zv_layer_lines)
  string(REGEX MATCH "^\\| `([^`]+)` \\|([^|]*)\\|" m "${line}")
  set(folder "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "`[^`]+`" allowed "${CMAKE_MATCH_2}")
  string(REPLACE "`" "" allowed "${allowed}")
  list(APPEND ZV_LAYER_ROWS "${folder}")
  set(ZV_LAYER_ROW_${folder} "${allowed}")
endforeach()

# The row a folder belongs to: its own, else its parent's family row `X/*`.
function(zv_layer_row folder out)
  if("${folder}" IN_LIST ZV_LAYER_ROWS)
    set(${out} "${folder}" PARENT_SCOPE)
    return()
  endif()
  get_filename_component(parent "${folder}" DIRECTORY)
  if(parent AND "${parent}/*" IN_LIST ZV_LAYER_ROWS)
    set(${out} "${parent}/*" PARENT_SCOPE)
    return()
  endif()
  message(FATAL_ERROR "src/${folder}: folder missing from the layer table in src/README.md")
endfunction()

# The folders a folder may include: its own and every row reachable from its
# row, with each family row expanded to the family folders that exist.
function(zv_layer_folders folder out)
  zv_layer_row("${folder}" row)
  set(seen "")
  set(todo ${ZV_LAYER_ROW_${row}})
  while(todo)
    list(POP_FRONT todo next)
    if(next STREQUAL row)
      message(FATAL_ERROR "src/README.md: the layer rows form a cycle through ${row}")
    endif()
    if(NOT next IN_LIST ZV_LAYER_ROWS)
      message(FATAL_ERROR "src/README.md: the row of ${row} names ${next}, which has no row")
    endif()
    if(NOT next IN_LIST seen)
      list(APPEND seen "${next}")
      list(APPEND todo ${ZV_LAYER_ROW_${next}})
    endif()
  endwhile()
  set(folders "${folder}")
  foreach(r ${seen})
    if(r MATCHES "^(.*)/\\*$")
      set(base "${CMAKE_MATCH_1}")
      file(GLOB subs LIST_DIRECTORIES true RELATIVE ${ZV_SRC_ROOT} ${ZV_SRC_ROOT}/${base}/*)
      foreach(sub ${subs})
        if(IS_DIRECTORY ${ZV_SRC_ROOT}/${sub} AND NOT sub IN_LIST ZV_LAYER_ROWS)
          list(APPEND folders "${sub}")
        endif()
      endforeach()
    else()
      list(APPEND folders "${r}")
    endif()
  endforeach()
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# Links src/<folder> into dir: the whole folder, or, where a subfolder has a
# row of its own (a library of its own), each entry but those subfolders.
function(zv_layer_link dir folder)
  set(src ${ZV_SRC_ROOT}/${folder})
  if(NOT IS_DIRECTORY ${src})
    return()
  endif()
  set(split OFF)
  foreach(r ${ZV_LAYER_ROWS})
    string(FIND "${r}" "${folder}/" at)
    if(at EQUAL 0)
      set(split ON)
    endif()
  endforeach()
  get_filename_component(parent ${dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT split)
    file(CREATE_LINK ${src} ${dir}/${folder} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${dir}/${folder})
  # New files in the folder regenerate the links.
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${ZV_SRC_ROOT} ${src}/*)
  foreach(e ${entries})
    if(NOT e IN_LIST ZV_LAYER_ROWS AND NOT "${e}/*" IN_LIST ZV_LAYER_ROWS)
      file(CREATE_LINK ${ZV_SRC_ROOT}/${e} ${dir}/${e} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# zv_layer_includes(<target> <folder> [<deps>...])
# Gives the target an include path that reaches only the folders its layer row
# allows: a folder in the build tree of links to them (includes are written
# from src/, "Base/rtl/Str.h"), so the compiler refuses any other include.
# Each project library among the deps must be one of those folders.
function(zv_layer_includes target folder)
  zv_layer_folders("${folder}" folders)
  foreach(dep ${ARGN})
    if(dep MATCHES "^zv_" AND NOT dep STREQUAL "zv_options" AND NOT dep STREQUAL "zv_mpg123")
      set(known OFF)
      foreach(f ${folders})
        string(REPLACE "/" "_" n "zv_${f}")
        if(n STREQUAL dep)
          set(known ON)
        endif()
      endforeach()
      if(NOT known)
        message(FATAL_ERROR "src/${folder}: links ${dep}, which its layer row does not allow")
      endif()
    endif()
  endforeach()
  set(dir ${CMAKE_BINARY_DIR}/zv_include/${target})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(f ${folders})
    zv_layer_link(${dir} ${f})
  endforeach()
  # A user of the library (a tool, a test) reaches the same folders; a
  # library's users that are libraries reach them through their own rows.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()

# zv_library(<name> [WIN32_ONLY] [OPTIMISED] [OPTIMISED_SOURCES <globs>...]
#            [DEPS <libs>...] [PUBLIC_DEPS <libs>...])
# One static library per folder: every .cpp directly in the calling folder.
# Files named *_win.cpp are Windows bindings and join only the win32 build.
# DEPS link privately; PUBLIC_DEPS are those a public header needs (their
# usage requirements reach the library's users). OPTIMISED libraries (the
# codecs, the ciphers and the download screens' pixel painting, whose tests
# push megabytes through them) are built at -O1 in the sanitizer builds too,
# where the sanitizers still report exactly; OPTIMISED_SOURCES does so for
# the named files of a larger library (the terrain's texel loops).
function(zv_library name)
  cmake_parse_arguments(ARG "WIN32_ONLY;OPTIMISED" "" "DEPS;PUBLIC_DEPS;OPTIMISED_SOURCES" ${ARGN})
  if(ARG_WIN32_ONLY AND NOT ZV_WIN32)
    return()
  endif()
  file(RELATIVE_PATH folder ${ZV_SRC_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  zv_folder_sources(srcs)
  if(NOT srcs)
    # A folder of headers only.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE zv_options ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
    zv_layer_includes(${name} "${folder}" ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC zv_options ${ARG_PUBLIC_DEPS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_OPTIMISED)
    target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O1>)
  endif()
  foreach(pattern ${ARG_OPTIMISED_SOURCES})
    file(GLOB hot ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
    set_source_files_properties(${hot} PROPERTIES COMPILE_OPTIONS $<$<CONFIG:Debug>:-O1>)
  endforeach()
  zv_layer_includes(${name} "${folder}" ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
  zv_library_unity(${name})
  set_property(GLOBAL APPEND PROPERTY ZV_LIBRARIES ${name})
endfunction()

# The Windows builds compile a library's portable files in batches: most of a
# file's time goes to the headers it shares with the rest of its folder. (The
# host builds keep them alone: their fuzz targets link every library, and a
# batch would bring in code that only the Windows builds can link.) Each
# of those files is still parsed alone by the name check (scripts/check-names,
# which reads the batches' members from the compile database), so a missing
# include is still found. Files whose file-local names collide with another
# file of the folder are listed in cmake/UnityAlone.cmake and built alone.
set(ZV_UNITY_BATCH 8 CACHE STRING "Library files per batch (0: every file alone)")
include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)
function(zv_library_unity name)
  if(NOT ZV_UNITY_BATCH OR NOT ZV_WIN32)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_unity_batches [[${name}]] ${ZV_UNITY_BATCH} 2)")
endfunction()

# Test code is compiled for speed of the build: the tests' own code is built
# without full debug information (line tables only on the host, where the
# sanitizers report lines), without the fuzzers' coverage instrumentation and,
# in the Windows builds, lightly optimised; the libraries under test keep the
# flags of their build.
function(zv_test_compile_settings exe)
  if(ZV_WIN32)
    target_compile_options(${exe} PRIVATE -Og -g0)
  else()
    target_compile_options(${exe} PRIVATE -g1)
  endif()
  # The fuzzers' coverage instrumentation serves only the libraries they link;
  # the tests' own code builds faster without it.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*fuzzer-no-link")
    target_compile_options(${exe} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# The Windows builds compile the portable test files in batches: most of a
# test file's time goes to the code it instantiates from the shared headers,
# which a batch makes once. The host builds still compile each of those files
# alone, so a missing include is found there; the Windows-only test files
# (*_win.cpp) are built alone here.
# A batch names its files by paths relative to itself (CMake's unity build
# writes absolute ones), so that it has the same bytes in every clone and the
# compiler cache shares its object. Batches are made once the folder's
# CMakeLists has given its sources their properties; files with compile
# definitions of their own (fixture paths) share batches with the files that
# have the same ones.
set(ZV_TEST_UNITY_BATCH 8 CACHE STRING "Test files per batch in the Windows builds (0: none)")
function(zv_test_unity exe)
  if(NOT ZV_WIN32 OR NOT ZV_TEST_UNITY_BATCH)
    return()
  endif()
  # A batch includes its files, so the compiler takes their fixtures in
  # anonymous namespaces for a header's, which it warns about.
  target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zv_test_unity_batches [[${exe}]])")
endfunction()

function(zv_test_unity_batches exe)
  zv_unity_batches(${exe} ${ZV_TEST_UNITY_BATCH} 1)
endfunction()

# zv_unity_batches(<target> <files per batch> <least files in a batch>)
# Puts the target's portable .cpp files into batch files in its build folder
# and compiles those instead. Files with the same compile definitions and
# options of their own share batches, which carry them. A file stays alone
# where it is a Windows binding (*_win.cpp, built only in the Windows builds,
# so alone there) or is listed in ZV_UNITY_ALONE.
function(zv_unity_batches target size least)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  set(out ${bin}/CMakeFiles/${target}.dir/Batches)
  set(groups "")
  foreach(src ${srcs})
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "_win\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH from_root "${PROJECT_SOURCE_DIR}" "${src}")
    if(from_root IN_LIST ZV_UNITY_ALONE)
      continue()
    endif()
    get_property(defs SOURCE "${src}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_DEFINITIONS)
    get_property(opts SOURCE "${src}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
    string(MD5 key "${defs}|${opts}")
    list(FIND groups "${key}" g)
    if(g EQUAL -1)
      list(LENGTH groups g)
      list(APPEND groups "${key}")
      set(group_${g}_defs "${defs}")
      set(group_${g}_opts "${opts}")
      set(group_${g} "")
    endif()
    list(APPEND group_${g} "${src}")
  endforeach()
  set(index 0)
  list(LENGTH groups n)
  foreach(g RANGE ${n})
    if(g EQUAL n)
      break()
    endif()
    list(LENGTH group_${g} total)
    set(text "")
    set(batch "")
    set(count 0)
    foreach(src ${group_${g}})
      file(RELATIVE_PATH rel "${out}" "${src}")
      string(APPEND text "#include \"${rel}\"\n")
      list(APPEND batch "${src}")
      math(EXPR count "${count} + 1")
      math(EXPR total "${total} - 1")
      if(count EQUAL size OR total EQUAL 0)
        # A last batch smaller than the least leaves its files alone.
        if(count GREATER_EQUAL least)
          set_property(SOURCE ${batch} TARGET_DIRECTORY ${target} PROPERTY HEADER_FILE_ONLY ON)
          set(path "${out}/batch_${index}.cpp")
          zv_unity_write(${target} "${path}" "${text}")
          set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_DEFINITIONS "${group_${g}_defs}")
          set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS "${group_${g}_opts}")
          math(EXPR index "${index} + 1")
        endif()
        set(text "")
        set(batch "")
        set(count 0)
      endif()
    endforeach()
  endforeach()
endfunction()

# Writes a batch file (only when its text changes, so that a new configure
# rebuilds nothing) and adds it to the executable.
function(zv_unity_write exe path text)
  if(path MATCHES "/test_[^/]*\\.dir/Batches/")
    set(text "// Test files compiled as one batch.\n${text}")
  else()
    set(text "// Source files compiled as one batch.\n${text}")
  endif()
  set(old "")
  if(EXISTS "${path}")
    file(READ "${path}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${path}" "${text}")
  endif()
  target_sources(${exe} PRIVATE "${path}")
endfunction()

# GoogleTest's header takes longer to parse than most test files take to
# compile: one precompiled header of it serves every test executable of a
# build (same flags, so one image). Only the test files that include it use
# it, so it hides no missing include elsewhere. The image's bytes differ from
# clone to clone (clang's records the header's absolute path, gcc's differs
# too), so the cache hashes a checksum file beside it instead
# (zv_test_pch_checksum) and a second clone hits on every test object. Without
# -fpch-preprocess the cache could not check a miss through the preprocessor
# and would not store the object.
option(ZV_GTEST_PCH "Precompiled GoogleTest header for the test executables" ON)
function(zv_test_pch_target)
  if(NOT ZV_GTEST_PCH OR TARGET zv_test_pch)
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/zv_test_pch.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// The precompiled GoogleTest header is made with this target.\n")
  endif()
  add_library(zv_test_pch OBJECT ${src})
  target_link_libraries(zv_test_pch PRIVATE zv_options gtest)
  zv_test_compile_settings(zv_test_pch)
  target_precompile_headers(zv_test_pch PRIVATE <gtest/gtest.h>)
  if(ZV_CCACHE)
    zv_test_pch_checksum(zv_test_pch)
  endif()
endfunction()

# Writes the checksum the compiler cache hashes for the precompiled header
# (<image>.sum): what decides the image apart from the flags, which every
# test object's own command line carries: the compiler and the content of
# the GoogleTest headers. Written at configure time, which each test run
# repeats, and only when it changes.
function(zv_test_pch_checksum target)
  get_target_property(dir ${target} BINARY_DIR)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(image ${dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.pch)
  else()
    set(image ${dir}/CMakeFiles/${target}.dir/cmake_pch.hxx.gch)
  endif()
  file(GLOB_RECURSE headers LIST_DIRECTORIES false ${ZV_GTEST_SRC}/googletest/include/*
       ${ZV_GTEST_SRC}/googlemock/include/*)
  list(SORT headers)
  set(text "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_VERSION}\n")
  foreach(header ${headers})
    file(SHA256 ${header} hash)
    file(RELATIVE_PATH name ${ZV_GTEST_SRC} ${header})
    string(APPEND text "${hash} ${name}\n")
  endforeach()
  string(SHA256 sum "${text}")
  set(old "")
  if(EXISTS ${image}.sum)
    file(READ ${image}.sum old)
  endif()
  if(NOT old STREQUAL "${sum}\n")
    file(WRITE ${image}.sum "${sum}\n")
  endif()
endfunction()

# Gives the test executable the shared precompiled header, on its sources
# that include GoogleTest, directly or through a header of the test folders.
function(zv_test_use_pch exe)
  if(NOT ZV_GTEST_PCH)
    return()
  endif()
  zv_test_pch_target()
  target_precompile_headers(${exe} REUSE_FROM zv_test_pch)
  if(ZV_CCACHE)
    target_compile_options(${exe} PRIVATE -fpch-preprocess)
  endif()
  get_property(users GLOBAL PROPERTY ZV_GTEST_USERS)
  if(NOT users)
    zv_users_pattern("#include <gtest/gtest\\.h>" users)
    set_property(GLOBAL PROPERTY ZV_GTEST_USERS "${users}")
  endif()
  get_target_property(srcs ${exe} SOURCES)
  get_target_property(dir ${exe} SOURCE_DIR)
  foreach(src ${srcs})
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${dir}/${src}")
    endif()
    file(STRINGS "${src}" hit REGEX "${users}" LIMIT_COUNT 1)
    if(NOT hit)
      set_property(SOURCE "${src}" TARGET_DIRECTORY ${exe} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# The regular expression that finds, in a source, a use of <name> directly or
# through a header of the test folders that uses it (three includes deep).
function(zv_users_pattern name out)
  file(GLOB_RECURSE hdrs ${PROJECT_SOURCE_DIR}/tests/*.h)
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
  set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# zv_source_definitions(<target> NAME="value"...)
# Gives each definition only to the target's sources that use its name,
# directly or through a header of the test folders, so that a path which
# differs between clones (the source or build folder) does not keep the
# compiler cache from sharing every other object between them.
#
# A value that is a path in the clone (source or build tree) is given relative
# to the test's own build folder, where ctest runs it and where every test
# program changes to at start (tests/TestWorkDir_*.cpp): the object is then the
# same in every clone of one commit, and the compiler cache shares it.
function(zv_source_definitions target)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(bin ${target} BINARY_DIR)
  foreach(def ${ARGN})
    string(REGEX REPLACE "=.*" "" name "${def}")
    if(def MATCHES "^([A-Za-z0-9_]+)=\"(/[^\"$]*)\"$")
      set(value "${CMAKE_MATCH_2}")
      string(FIND "${value}/" "${PROJECT_SOURCE_DIR}/" in_src)
      string(FIND "${value}/" "${PROJECT_BINARY_DIR}/" in_bin)
      if(in_src EQUAL 0 OR in_bin EQUAL 0)
        file(RELATIVE_PATH value "${bin}" "${value}")
        if(value STREQUAL "")
          set(value ".")
        endif()
        set(def "${name}=\"${value}\"")
      endif()
    elseif(def MATCHES "^([A-Za-z0-9_]+)=\"(\\$<TARGET_FILE:[^>]+>)\"$")
      set(def "${name}=\"$<PATH:RELATIVE_PATH,${CMAKE_MATCH_2},${bin}>\"")
    endif()
    zv_users_pattern("${name}" pattern)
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
  zv_test_use_pch(${exe})
  if(NOT ARG_WIN32_ONLY)
    zv_test_unity(${exe})
  endif()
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
  # Every test program starts in its own build folder, which its fixture paths
  # are relative to.
  # Built once, as objects every test program links.
  if(WIN32)
    add_library(zv_test_main_objects OBJECT ${PROJECT_SOURCE_DIR}/tests/TestCrashGuard_win.cpp
                                            ${PROJECT_SOURCE_DIR}/tests/TestWorkDir_win.cpp)
  else()
    add_library(zv_test_main_objects OBJECT ${PROJECT_SOURCE_DIR}/tests/TestWorkDir_host.cpp)
  endif()
  target_link_libraries(zv_test_main_objects PRIVATE zv_options gtest)
  zv_test_compile_settings(zv_test_main_objects)
  target_sources(zv_gtest_main INTERFACE $<TARGET_OBJECTS:zv_test_main_objects>)
endmacro()
