#pragma once

#include "platform/engine/objects/object.h"
#include "tools/compiler_message.h"

#include <vector>

namespace Tools {

// The compiler's errors drawn over the running game (a canvas above every other), so the developer
// sees them where they look while the last good build runs on beneath. The overlay belongs to the
// open scene: a reload that opens the scenes again takes it away. Main thread.
class CompileErrorOverlay {
public:
    // Shows the messages (the first few, with a count of the rest), replacing what was shown.
    void Show(std::vector<CompilerMessage> const& messages);
    void Hide();
    bool visible() const;

private:
    Engine::Ref<Engine::SceneObject> _root;
};

}
