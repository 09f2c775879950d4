#pragma once

namespace Velmor {
struct Error;
template<typename T, typename E>
class Result;
}
