#pragma once

namespace Tolva {

class ValueHelper {
public:
    // The smaller of two floats: value2 when value1 > value2, else value1 (so a NaN first argument
    // is returned as it is). Any thread.
    static float GetMinValue(float value1, float value2) { return value1 > value2 ? value2 : value1; }
};

}
