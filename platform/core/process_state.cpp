#include "platform/core/process_state.h"

#include <algorithm>
#include <utility>

namespace Velmor {

namespace {

struct Entry {
    std::string name;
    ProcessState::Stage stage;
    std::function<void()> reset;
};

// Filled from static initialisers of other files: constructed on first use.
std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

// The entries in the order ResetAll runs them.
std::vector<Entry> Ordered()
{
    auto entries = Entries();
    std::stable_sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) { return a.stage < b.stage; });
    return entries;
}

}

bool ProcessState::Register(std::string name, Stage stage, std::function<void()> reset)
{
    auto& entries = Entries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](Entry const& e) { return e.name == name; });
    if (it != entries.end()) {
        it->stage = stage;
        it->reset = std::move(reset);
    } else {
        entries.push_back({ std::move(name), stage, std::move(reset) });
    }
    return true;
}

void ProcessState::ResetAll()
{
    // A copy: a reset may register (a facade first used while another resets).
    for (auto const& entry : Ordered())
        entry.reset();
}

std::vector<std::string> ProcessState::Names()
{
    std::vector<std::string> names;
    for (auto const& entry : Ordered())
        names.push_back(entry.name);
    return names;
}

}
