#pragma once

#include "platform/core/result.h"

#include <filesystem>

namespace Tools {

// The demo's data directory. Velmor marks a directory it made (or found empty) with the file
// ".velmor-demo-data", and `--fresh` empties only a marked directory: a typo in --data must never
// delete someone's files.
inline constexpr char const* kDemoDataMarker = ".velmor-demo-data";

// Makes `dir` ready: created when missing, marked when new or empty; with `fresh`, a marked
// directory is emptied first. Refused: a path that is not a directory, and with `fresh` a non-empty
// directory without the marker. Main thread.
Velmor::Result<void> PrepareDemoDataDirectory(std::filesystem::path const& dir, bool fresh);

}
