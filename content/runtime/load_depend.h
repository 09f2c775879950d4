#pragma once

#include "content/runtime/load_base.h"

namespace Tolva {

// A record of "DependLogs.txt": a dependency name and its bundle.
class LoadDepend final : public LoadBase {
public:
    LoadDepend()
        : LoadBase(Tolva::LoadType::Depend)
    {
    }
};

}
