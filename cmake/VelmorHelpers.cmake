# Warnings as errors on our own code only.
function(velmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wpedantic -Werror -Wno-missing-field-initializers)
  # Sanitizer builds make GCC 12 report false uninitialised reads inside the standard library.
  if(VELMOR_SANITIZE)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# A layer: one static library target, sources added by the layer's folders with target_sources.
function(velmor_layer name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  velmor_warnings(${name})
endfunction()

# One test executable per subsystem, each test case registered with ctest.
#   velmor_add_test(NAME test_x SOURCES a.cpp b.cpp LIBS velmor_platform)
function(velmor_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} velmor_test_support GTest::gtest GTest::gmock velmor_allocator)
  velmor_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# A benchmark executable; its main is Bench::Main (bench/figures.h), and scripts/bench runs it with
# --figures.
function(velmor_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} velmor_bench_figures benchmark::benchmark velmor_allocator)
  velmor_warnings(${B_NAME})
endfunction()

# A libFuzzer target (VELMOR_FUZZ builds only); libFuzzer provides main().
function(velmor_add_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  velmor_warnings(${F_NAME})
endfunction()
