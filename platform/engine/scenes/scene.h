#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

enum class LoadSceneMode : int32_t {
    Single = 0, // replaces every open scene (not the surviving one)
    Additive = 1,
};

// A handle to an open scene. It reads as invalid once the scene is closed, even when its slot is
// reused. Main thread.
class Scene {
public:
    Scene() = default;

    bool IsValid() const;
    // The file name without folders and extension.
    std::string name() const;
    std::string path() const;
    // Position in the build list, or -1.
    int buildIndex() const;
    // True once activated and until it starts closing.
    bool isLoaded() const;
    int rootCount() const;
    // The root objects in order; valid until the hierarchy changes.
    std::vector<SceneObject*> GetRootGameObjects() const;

    // For managed code: handle packed into 64 bits.
    uint64_t Packed() const { return (uint64_t(_generation) << 32) | _index; }
    static Scene FromPacked(uint64_t packed) { return Scene(uint32_t(packed), uint32_t(packed >> 32)); }
    friend bool operator==(Scene, Scene) = default;

    Scene(uint32_t index, uint32_t generation)
        : _index(index)
        , _generation(generation)
    {
    }
    uint32_t index() const { return _index; }
    uint32_t generation() const { return _generation; }

private:
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

}
