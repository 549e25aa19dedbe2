#pragma once
// Drawing the world: each camera collects the meshes, sprites, particles and trails of
// its layers, sorts every triangle and quad back to front (painter's order; sorting
// order first), and hands them to the renderer in as few batches as their textures and
// blending allow.
#include <functional>

class RenderContext;
class Camera;

namespace SceneDraw {
// One camera: clears its viewport by its flags, then draws what it sees.
void DrawCamera(RenderContext& ctx, Camera& camera);
// Every enabled camera in depth order; black first unless the first one clears the screen.
// False when there is no camera (nothing drawn).
bool DrawCameras(RenderContext& ctx);

// Work that wants the world's picture alone (the GIF recorder films a camera): the draw
// step calls CamerasDrawn right after the cameras, before the canvases land over them.
// Hooks live for the process; a hook may add or remove hooks (they count from the next call).
using CamerasDrawnHook = std::function<void(RenderContext&)>;
int AddCamerasDrawnHook(CamerasDrawnHook hook);
bool RemoveCamerasDrawnHook(int id);  // false when no such hook
void CamerasDrawn(RenderContext& ctx);

struct Stats {
    int cameras = 0;
    int renderers = 0;  // meshes, sprites, particle systems and trails drawn
    int primitives = 0; // triangles and quads after culling
    int batches = 0;
    int blits = 0;      // upright sprites copied as rectangles instead of drawn as quads
};
// What the last DrawCameras (or DrawCamera) drew.
const Stats& LastStats();
}  // namespace SceneDraw
