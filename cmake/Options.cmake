option(MERIDALUNE_WERROR "Treat warnings as errors" OFF)
option(MERIDALUNE_TESTS "Build the tests" ON)
option(MERIDALUNE_BENCH "Build the benchmarks" ON)
option(MERIDALUNE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(MERIDALUNE_SDL "Build the SDL2 window and audio backends" ON)
set(MERIDALUNE_SANITIZE "" CACHE STRING "Sanitizer set: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")

# The pack-index key shared by the program and the pack builder: 16 bytes as 32 hex digits.
set(MERIDALUNE_CIPHER_KEY "4d6572696461c16c756e6550616b4b79" CACHE STRING
    "Pack-index key (32 hex digits) shared by the program and the pack builder")

add_compile_options(-Wall -Wextra)
if(MERIDALUNE_WERROR)
  add_compile_options(-Werror)
endif()

if(MERIDALUNE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(MERIDALUNE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT MERIDALUNE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "MERIDALUNE_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(MERIDALUNE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "MERIDALUNE_FUZZ needs clang")
endif()
if(MERIDALUNE_FUZZ)
  # Instrument everything for coverage; only the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(MERIDALUNE_SANITIZE STREQUAL "")
    # Without a sanitizer's runtime the other programs (tools, tests) need the
    # coverage hooks from the fuzzer's library, without its main.
    add_link_options(-fsanitize=fuzzer-no-link)
  endif()
endif()
