#pragma once

#include "content/runtime/load_base.h"

#include <string>
#include <vector>

namespace Tolva {

// A record of "FileLogs.txt": an asset path, its bundle and its dependency names.
class LoadFile final : public LoadBase {
public:
    LoadFile()
        : LoadBase(Tolva::LoadType::File)
    {
    }
    std::vector<std::string> DependFileName; // fields 2..n-1, in order
};

}
