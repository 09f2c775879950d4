#pragma once

#include "content/pack/pack_run.h"
#include "platform/core/result.h"

namespace Tools {

// Runs the IL verifier over the hot assembly the request's pack file names, in a domain of its own
// with this build's binding assemblies, and records the verdict in the request (signed into the
// package when it has a signing key). Code that fails is an error: it is not packed. Main thread.
Velmor::Result<void> VerifyPackedAssembly(Tolva::Pack::PackRequest& request);

}
