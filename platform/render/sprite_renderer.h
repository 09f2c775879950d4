#pragma once

#include "platform/engine/objects/component.h"
#include "platform/engine/math_types.h"

#include <string>

namespace Engine {

class Sprite;

// Draws a sprite at its object's world position, scale and z rotation, seen through the cameras.
// Higher sortingOrder draws later (on top); equal orders go by hierarchy order. Main thread.
class SpriteRenderer : public Behaviour {
public:
    std::string_view TypeName() const override { return "Engine.SpriteRenderer"; }

    Ref<Sprite> sprite;
    // Where the sprite came from in a scene file: a bundle file name and the asset path in it.
    std::string spriteBundle;
    std::string spritePath;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;
    float pixelsPerUnit = 100; // sprite pixels per world unit
};

// A 2D orthographic camera: the screen shows 2 x orthographicSize world units from bottom to top,
// centred on the camera's position. Cameras draw in ascending depth; the first clears the screen
// with its background colour. Main thread.
class Camera : public Behaviour {
public:
    std::string_view TypeName() const override { return "Engine.Camera"; }

    float orthographicSize = 5;
    Color backgroundColor { 0.19f, 0.30f, 0.47f, 1 };
    int depth = 0;

    // World point to screen pixels (origin bottom-left) on a screen of this size, and back.
    Vector2 WorldToScreenPoint(Vector3 world, Vector2 screenSize) const;
    Vector3 ScreenToWorldPoint(Vector2 screen, Vector2 screenSize) const;
};

// Registers "Engine.SpriteRenderer" and "Engine.Camera" with the component registry (again is fine).
void RegisterRenderComponents();

}
