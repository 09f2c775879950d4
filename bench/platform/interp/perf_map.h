#pragma once

namespace Bench {

// With VELMOR_BENCH_PERF_MAP set, writes /tmp/perf-PID.map as the JIT compiles each managed method,
// so `perf report` names managed frames. Call before the runtime starts. Benches only.
void WritePerfMapWhenAsked();

}
