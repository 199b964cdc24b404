# Build helpers shared by every folder.
#
#   ml_module(NAME <name> [SHARED] [DEPS <targets>...] [SOURCES <extra>...])
#       A library built from every .cpp/.c in the calling folder and below it.
#   ml_test(NAME <name> DEPS <targets>... [LABELS <labels>...] [TIMEOUT <seconds>])
#       A GoogleTest executable from every .cpp in the calling folder (files named
#       fuzz_*.cpp excepted); label "threads" also runs it under ThreadSanitizer.
#       TIMEOUT gives each of its tests that long in place of ctest's --timeout.
#       With MERIDALUNE_TESTS off (a build of the fuzz targets alone) the
#       executable is defined but left out of the build, and no test is listed.
#   ml_fuzz(NAME <name> SOURCE <file> DEPS <targets>...)
#       A libFuzzer target, built only with MERIDALUNE_FUZZ (whether the tests
#       are built or not).
#   ml_bench(NAME <name> DEPS <targets>...)
#   ml_export_interface(<shared library> <header> <marker>)
#       The library exports exactly the functions its interface header declares
#       on lines that begin with the marker (PANELRY_API ...), nothing else.
#   ml_write_if_changed(<file> <text>)
#       Writes a file at configure time only when its text changes, so that an
#       unchanged file keeps its time stamp and nothing built from it is redone.

set(ML_ROOT ${CMAKE_SOURCE_DIR})
set(ML_FUZZ_TARGETS "" CACHE INTERNAL "")
set(ML_THREAD_TESTS "" CACHE INTERNAL "")

function(ml_add_subdirectories root)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${ML_ROOT}/${root}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Extra arguments (EXCLUDE_FROM_ALL) go to every add_subdirectory.
function(ml_add_subdirectories_recursive root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${ML_ROOT}/${root}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${dir} ${ARGN})
  endforeach()
endfunction()

function(ml_module)
  cmake_parse_arguments(M "SHARED" "NAME" "DEPS;SOURCES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(APPEND srcs ${M_SOURCES})
  if(NOT srcs)
    # A module with headers only (or one whose sources are still to come).
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${ML_ROOT} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS} Threads::Threads)
    return()
  endif()
  if(M_SHARED)
    add_library(${M_NAME} SHARED ${srcs})
  else()
    add_library(${M_NAME} STATIC ${srcs})
  endif()
  target_include_directories(${M_NAME} PUBLIC ${ML_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} Threads::Threads)
endfunction()

function(ml_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "DEPS;LABELS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/fuzz_[^/]*\\.cpp$")
  set(target test_${T_NAME})
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${ML_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(NOT MERIDALUNE_TESTS)
    # Only the fuzz targets of this folder are wanted.
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  # Each test carries its module's name as a label; the folder's labels add the
  # rest ("threads" marks the tests that also run under ThreadSanitizer).
  set(timeout "")
  if(T_TIMEOUT)
    set(timeout TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${T_NAME}
                                  # The tests run without a window unless they open one of their own.
                                  ENVIRONMENT MERIDALUNE_HEADLESS=1
                                  ${timeout}
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(T_LABELS)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${T_LABELS})
  endif()
  if("threads" IN_LIST T_LABELS)
    set(ML_THREAD_TESTS ${ML_THREAD_TESTS} ${target} CACHE INTERNAL "")
  endif()
endfunction()

function(ml_fuzz)
  cmake_parse_arguments(F "" "NAME;SOURCE" "DEPS" ${ARGN})
  if(NOT MERIDALUNE_FUZZ)
    return()
  endif()
  set(target fuzz_${F_NAME})
  add_executable(${target} ${F_SOURCE})
  target_include_directories(${target} PRIVATE ${ML_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${F_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  # Built even where its folder is left out of the build (tests off).
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL FALSE)
  set(ML_FUZZ_TARGETS ${ML_FUZZ_TARGETS} ${target} CACHE INTERNAL "")
endfunction()

function(ml_bench)
  cmake_parse_arguments(B "" "NAME" "DEPS" ${ARGN})
  if(NOT MERIDALUNE_BENCH)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target bench_${B_NAME})
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${ML_ROOT} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE ${B_DEPS} benchmark::benchmark Threads::Threads)
endfunction()

function(ml_export_interface target header marker)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} lines REGEX "^${marker} ")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
      string(APPEND names "    ${CMAKE_MATCH_1};\n")
    endif()
  endforeach()
  if(names STREQUAL "")
    message(FATAL_ERROR "${header} declares no ${marker} functions")
  endif()
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  # Rewritten at every configure, the map would relink the library and all
  # that links it.
  ml_write_if_changed(${map} "{\n  global:\n${names}  local: *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

function(ml_write_if_changed file text)
  # The text goes in through one variable, so whatever it holds is written as
  # it stands.
  set(ml_text "${text}")
  file(CONFIGURE OUTPUT ${file} CONTENT "@ml_text@" @ONLY)
endfunction()
