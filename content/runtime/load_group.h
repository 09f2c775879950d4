#pragma once

#include "content/runtime/load_base.h"

#include <string>
#include <vector>

namespace Tolva {

// A record of "GroupLogs.txt": a group key (a path fragment), the group's bundle and its dependency
// names.
class LoadGroup final : public LoadBase {
public:
    LoadGroup()
        : LoadBase(Tolva::LoadType::Group)
    {
    }
    std::vector<std::string> DependFileName; // fields 2..n-1, in order
};

}
