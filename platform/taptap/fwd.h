/*
 * Forward declarations for headers that need only the TapTap type names.
 */
#pragma once

namespace TapTap {
struct TapConfig;
struct TapAccount;
struct AntiAddictionConfig;
class TapException;
class ITapClient;
class LocalTapClient;
}
