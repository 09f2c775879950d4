# Every dependency is a Debian package installed by scripts/bootstrap.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(CLI11 CONFIG QUIET)
find_package(PNG REQUIRED)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(MONO REQUIRED IMPORTED_TARGET mono-2)
find_program(MCS mcs REQUIRED)
find_program(NGINX nginx PATHS /usr/sbin)
find_program(CURL_EXE curl)

# The allocator every executable links. Downloads and scene loads free memory in bursts that the
# next burst needs again; jemalloc keeps it (decaying it back over seconds) where glibc hands whole
# thread heaps back to the kernel, so every new body would cost a page fault per 4 KiB. Sanitizer
# builds keep their own allocator.
set(VELMOR_ALLOCATOR "jemalloc" CACHE STRING "Allocator linked into executables: jemalloc or system")
add_library(velmor_allocator INTERFACE)
if(VELMOR_ALLOCATOR STREQUAL "jemalloc" AND NOT VELMOR_SANITIZE)
  pkg_check_modules(JEMALLOC REQUIRED IMPORTED_TARGET jemalloc)
  target_link_libraries(velmor_allocator INTERFACE PkgConfig::JEMALLOC)
endif()

# Header-only libraries that ship no CMake package.
add_library(velmor_concurrentqueue INTERFACE)
target_include_directories(velmor_concurrentqueue SYSTEM INTERFACE /usr/include/concurrentqueue)
add_library(velmor_httplib INTERFACE)
target_link_libraries(velmor_httplib INTERFACE OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
# Debian builds cpp-httplib as a shared library; its header must see the same feature macros.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(velmor_httplib INTERFACE PkgConfig::HTTPLIB)
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
endif()

if(VELMOR_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELMOR_BENCH)
  find_package(benchmark REQUIRED)
endif()
