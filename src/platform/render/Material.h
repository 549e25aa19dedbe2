#pragma once
// Materials: how a mesh's faces are coloured. Shared between renderers by shared_ptr;
// a renderer can make its own copy to change it alone.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"

enum class Shading {
    Unlit,  // the face colour as it is
    Lit,    // shaded by the fixed directional light and the ambient term (flat, per face)
};

class Material {
public:
    std::string name;
    Color color = Color::White();  // multiplies the mesh's colours; alpha below 1 blends
    Shading shading = Shading::Lit;
    bool doubleSided = false;  // back faces drawn too (flags, cloth)
    // A sky material: colours from the top of the view to the bottom (two or three).
    std::vector<Color> gradient;

    Material() = default;
    explicit Material(Color c, Shading s = Shading::Lit, std::string n = {}) : name(std::move(n)), color(c), shading(s) {}
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(Color c, Shading s = Shading::Lit, std::string name = {}) {
    return std::make_shared<Material>(c, s, std::move(name));
}
inline MaterialPtr MakeSkyMaterial(std::vector<Color> topToBottom, std::string name = {}) {
    auto m = std::make_shared<Material>(topToBottom.empty() ? Color::Black() : topToBottom.front(), Shading::Unlit,
                                        std::move(name));
    m->gradient = std::move(topToBottom);
    return m;
}

// Scene-wide look: the fixed light and the sky.
namespace RenderSettings {
struct Light {
    Vector3 direction{-0.35f, -0.6f, 0.72f};  // where the light travels (towards the scene)
    Color color{0.65f, 0.65f, 0.62f, 1};
    Color ambient{0.42f, 0.42f, 0.46f, 1};
};
Light& light();
// The sky of cameras that clear with Skybox and have none of their own.
MaterialPtr& skybox();
// Back to the defaults (a fresh engine).
void Reset();
}  // namespace RenderSettings
