#pragma once

namespace Velmor::Core {

// Adds the bodies of Velmor.Core.Localization's externs to the internal-call table. Once, by the
// composition root.
void RegisterLocalizationCalls();

}
