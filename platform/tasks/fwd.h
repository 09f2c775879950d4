/*
 * Holds the default void arguments, which the templates' definitions must not repeat.
 */
#pragma once

namespace Tasks {
template<typename T = void>
class Task;
template<typename T = void>
class TaskCompletionSource;
class MainThread;
}
