/*
 * Opens a perf map for this process on request, then appends one line for each method Mono's JIT
 * finishes, from a profiler callback sharing the file handle.
 */
#include "bench/platform/interp/perf_map.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/profiler.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace Bench {

namespace {

std::FILE* g_map = nullptr;

void JitDone(MonoProfiler*, MonoMethod* method, MonoJitInfo* info)
{
    char* name = mono_method_full_name(method, 1);
    std::fprintf(g_map, "%lx %x %s\n", reinterpret_cast<unsigned long>(mono_jit_info_get_code_start(info)), unsigned(mono_jit_info_get_code_size(info)), name);
    // Flushed per entry, so the map can be read while the process runs.
    std::fflush(g_map);
    mono_free(name);
}

}

void WritePerfMapWhenAsked()
{
    if (!std::getenv("VELMOR_BENCH_PERF_MAP") || g_map)
        return;
    char path[64];
    std::snprintf(path, sizeof path, "/tmp/perf-%d.map", int(getpid()));
    g_map = std::fopen(path, "w");
    if (!g_map)
        return;
    // JitDone writes to g_map unchecked, so it is installed only once the file is open.
    MonoProfilerHandle handle = mono_profiler_create(nullptr);
    mono_profiler_set_jit_done_callback(handle, JitDone);
}

}
