/*
 * Forward declarations, so that headers can name these types without their definitions.
 */
#pragma once

namespace Velmor {
struct Error;
template<typename T, typename E>
class Result;
class Connection;
template<typename... Args>
class Event;
}
