#pragma once

// What every bench executable shares: its main, the figure line scripts/bench reads, and the
// timing loops the figures are measured with.

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

// What a figure's ratio is held to: a goal (the ratio at least or at most a bound), or nothing
// (reported only); either may carry a note on what the numbers mean.
class Verdict {
public:
    static Verdict AtLeast(double goal, std::string note = {});
    static Verdict AtMost(double goal, std::string note = {});
    static Verdict Report(std::string note = {});

    // "goal >= 0.9", "goal <= 1.5; note", "report", "report; note".
    std::string Text() const;

private:
    Verdict(std::string head, std::string note);

    std::string _head;
    std::string _note;
};

// One side of a figure: an amount in a unit, printed with `digits` after the point.
struct Value {
    double amount;
    std::string_view unit;
    int digits = 2;
};

// Prints the figure line scripts/bench reads:
//   NAME: ours V UNIT, peer V UNIT, ratio R (goal >= G)
void Print(std::string_view name, Value ours, Value peer, double ratio, Verdict const& verdict);

// Marks the run failed (exit status 1) once every figure has run; the figure says why on stderr.
void MarkFailed();

// A figure of the executable: its name and what measures it and prints its line. A figure that is
// `onlyWhenNamed` runs only when named (probes that are not figures scripts/bench keeps).
struct Figure {
    std::string name;
    std::function<void()> run;
    bool onlyWhenNamed = false;
};

// The main of a bench executable:
//   --figures [NAME...]  the figures named (every one without names) in their order, then the
//                        Google Benchmark pairs NAME/ours and NAME/peer that no figure has the name
//                        of, as reported figures of the time per iteration (lower is better)
//   otherwise            the Google Benchmark cases, with its own flags
int Main(int argc, char** argv, std::vector<Figure> const& figures);

using Clock = std::chrono::steady_clock;

// `rounds`, times VELMOR_BENCH_ROUNDS when it is set (a whole number of at least 1): a profile of a
// figure then samples its timed rounds rather than its set-up. The figure's value stays a median.
int Rounds(int rounds);

// Seconds since `start`.
inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds of the fastest of `rounds` runs of `run`.
template<typename Run>
double Fastest(int rounds, Run&& run)
{
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        auto start = Clock::now();
        run();
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

// Seconds per run of `run`, run in batches of `batch` for about `seconds`.
template<typename Run>
double SecondsPerRun(Run&& run, double seconds, int batch = 1)
{
    int64_t count = 0;
    auto start = Clock::now();
    double elapsed = 0;
    do {
        for (int i = 0; i < batch; ++i)
            run();
        count += batch;
        elapsed = SecondsSince(start);
    } while (elapsed < seconds);
    return elapsed / double(count);
}

struct Pair {
    double ours;
    double peer;
};

// Ours and the peer alternate in `rounds` short rounds of about `seconds` each, so that both see the
// same machine; the fastest round of each counts (other load only ever slows a round down). Seconds
// per run of each.
template<typename Ours, typename Peer>
Pair AlternateRounds(int rounds, double seconds, Ours&& ours, Peer&& peer, int batch = 1)
{
    Pair best { 1e30, 1e30 };
    for (int round = 0; round < rounds; ++round) {
        best.ours = std::min(best.ours, SecondsPerRun(ours, seconds, batch));
        best.peer = std::min(best.peer, SecondsPerRun(peer, seconds, batch));
    }
    return best;
}

}
