#pragma once
// Small pieces shared by the meshes built in code: a placement by position and Euler
// angles, and a mesh joined from placed parts.
#include <initializer_list>
#include <memory>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Mesh.h"

namespace content {

inline Matrix4 At(Vector3 p, Vector3 euler = {0, 0, 0}) {
    return glm::translate(Matrix4(1.0f), p) * glm::mat4_cast(QuaternionFromEuler(euler));
}

// The parts carried through their placements into one mesh, normals and bounds made.
inline MeshPtr Join(std::initializer_list<std::pair<MeshPtr, Matrix4>> parts, const char* name) {
    auto m = std::make_shared<Mesh>(name);
    for (auto& [part, at] : parts) m->Append(*part, at);
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

}  // namespace content
