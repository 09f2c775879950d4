/*
 * Runs a bench executable in one of two modes: plain Google Benchmark, or, when the first argument
 * is --figures, a list of figures. Main checks the names, then calls the figures in their declared
 * order. Without names it goes on to the registered ours/peer pairs that no figure is named after:
 * one listing pass finds them, a second times them, and a Collector takes the place of the console
 * output in both. A failure recorded along the way stays in one process-wide status, so later
 * figures still run before it becomes the exit code.
 */
#include "bench/figures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace Bench {

namespace {

int g_status = 0;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Collects the runs of the Google Benchmark cases instead of printing them.
class Collector final : public benchmark::BenchmarkReporter {
public:
    struct Time {
        double perIteration = 0;
        std::string unit;
    };
    std::map<std::string, Time> times;

    bool ReportContext(Context const&) override { return true; }
    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (auto const& run : runs) {
            // Aggregate rows such as mean or median are left out, and so are runs that reported an
            // error, so a failed side is simply absent from the map. With repetitions the last run
            // of a name wins.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = { run.GetAdjustedRealTime(), benchmark::GetTimeUnitString(run.time_unit) };
        }
    }
};

// Hands flags to Google Benchmark as if they were this program's command line.
void SetFlags(char const* program, std::vector<std::string> flags)
{
    // Initialize takes the first entry as the program name, so the flags start at index 1.
    std::vector<char*> argv { const_cast<char*>(program) };
    for (auto& flag : flags)
        argv.push_back(flag.data());
    argv.push_back(nullptr);
    int argc = int(argv.size()) - 1;
    benchmark::Initialize(&argc, argv.data());
}

std::string RegexEscaped(std::string const& text)
{
    std::string escaped;
    for (char c : text) {
        if (std::strchr(".^$|()[]{}*+?\\", c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// The names NAME of the registered pairs NAME/ours and NAME/peer.
std::vector<std::string> RegisteredPairs(char const* program)
{
    // This flag is global to the library and stays on, so PairFigures has to turn it off before it
    // can time anything.
    SetFlags(program, { "--benchmark_list_tests=true" });
    Collector lister;
    std::ostringstream names, quiet;
    lister.SetOutputStream(&names);
    // No pairs is no complaint.
    lister.SetErrorStream(&quiet);
    benchmark::RunSpecifiedBenchmarks(&lister, "/(ours|peer)$");
    std::map<std::string, int> sides;
    std::vector<std::string> order;
    std::istringstream lines(names.str());
    for (std::string line; std::getline(lines, line);) {
        auto slash = line.rfind('/');
        if (slash == std::string::npos)
            continue;
        std::string key = line.substr(0, slash);
        // The map sorts its keys, so order keeps the names as first listed; a name is kept below
        // only with a count of 2.
        if (sides[key]++ == 0)
            order.push_back(key);
    }
    std::vector<std::string> pairs;
    for (auto const& key : order)
        if (sides[key] == 2)
            pairs.push_back(key);
    return pairs;
}

void PairFigures(char const* program, std::vector<std::string> const& names)
{
    if (names.empty())
        return;
    // Names a and b.c give ^(a|b\.c)/(ours|peer)$, so a dot in a name matches only a dot.
    std::string spec = "^(";
    for (size_t i = 0; i < names.size(); ++i)
        spec += (i ? "|" : "") + RegexEscaped(names[i]);
    spec += ")/(ours|peer)$";
    SetFlags(program, { "--benchmark_list_tests=false" });
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector, spec);
    for (auto const& name : names) {
        auto ours = collector.times.find(name + "/ours");
        auto peer = collector.times.find(name + "/peer");
        // A zero peer time would make the ratio a division by zero; it is treated like a missing
        // side, and the other pairs go on.
        if (ours == collector.times.end() || peer == collector.times.end() || peer->second.perIteration <= 0) {
            std::fprintf(stderr, "%s: a side did not run\n", name.c_str());
            MarkFailed();
            continue;
        }
        Print(name, { ours->second.perIteration, ours->second.unit, 1 }, { peer->second.perIteration, peer->second.unit, 1 },
            ours->second.perIteration / peer->second.perIteration, Verdict::Report("time per iteration"));
    }
}

int Usage(char const* program, std::vector<Figure> const& figures)
{
    std::string names;
    for (auto const& figure : figures)
        names += (names.empty() ? "" : "|") + figure.name;
    std::fprintf(stderr, "usage: %s --figures [%s]...\n       %s [Google Benchmark flags]\n", program, names.c_str(), program);
    return 2;
}

}

Verdict::Verdict(std::string head, std::string note)
    : _head(std::move(head))
    , _note(std::move(note))
{
}

Verdict Verdict::AtLeast(double goal, std::string note)
{
    return { "goal >= " + Number(goal), std::move(note) };
}

Verdict Verdict::AtMost(double goal, std::string note)
{
    return { "goal <= " + Number(goal), std::move(note) };
}

Verdict Verdict::Report(std::string note)
{
    return { "report", std::move(note) };
}

std::string Verdict::Text() const
{
    return _note.empty() ? _head : _head + "; " + _note;
}

void Print(std::string_view name, Value ours, Value peer, double ratio, Verdict const& verdict)
{
    // The views need not end in a null, so their lengths are passed as precisions.
    std::printf("%.*s: ours %.*f %.*s, peer %.*f %.*s, ratio %.3f (%s)\n", int(name.size()), name.data(), ours.digits, ours.amount,
        int(ours.unit.size()), ours.unit.data(), peer.digits, peer.amount, int(peer.unit.size()), peer.unit.data(), ratio, verdict.Text().c_str());
    std::fflush(stdout);
}

int Rounds(int rounds)
{
    // With the variable at 3, Rounds(15) gives 45; atoi turns text such as abc into 0, and the
    // clamp to 1 then leaves 15.
    char const* factor = std::getenv("VELMOR_BENCH_ROUNDS");
    int times = factor ? std::atoi(factor) : 1;
    return rounds * std::max(times, 1);
}

void MarkFailed()
{
    g_status = 1;
}

int Main(int argc, char** argv, std::vector<Figure> const& figures)
{
    if (argc < 2 || std::strcmp(argv[1], "--figures") != 0) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        size_t ran = benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return ran > 0 ? 0 : Usage(argv[0], figures);
    }
    std::vector<std::string> named(argv + 2, argv + argc);
    // The names are checked before the first figure runs, so a mistyped one costs no measuring
    // time. Names of pairs without a figure are refused too.
    for (auto const& name : named) {
        if (std::none_of(figures.begin(), figures.end(), [&](Figure const& f) { return f.name == name; }))
            return Usage(argv[0], figures);
    }
    auto wanted = [&](std::string const& name) { return std::find(named.begin(), named.end(), name) != named.end(); };
    // Walking the figures rather than the names keeps the declared order and runs a figure named
    // twice only once.
    for (auto const& figure : figures) {
        if (named.empty() ? !figure.onlyWhenNamed : wanted(figure.name))
            figure.run();
    }
    if (named.empty()) {
        std::vector<std::string> uncovered;
        for (auto const& pair : RegisteredPairs(argv[0]))
            if (std::none_of(figures.begin(), figures.end(), [&](Figure const& f) { return f.name == pair; }))
                uncovered.push_back(pair);
        PairFigures(argv[0], uncovered);
    }
    benchmark::Shutdown();
    return g_status;
}

}
