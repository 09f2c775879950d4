#pragma once

namespace ContentBench {

// Runs the pool-cycle figure and prints its line; false when a bundle was read more than once.
bool PoolCycle();

}
