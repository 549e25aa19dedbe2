/*
 * Gathers rigid mesh parts into one mesh in the renderer's own space, moving each by its bone.
 * AddPart and SetSharedMesh fill the part list, the latter through the bone list that SetBones
 * must have set before. Bake compares transform versions with those kept from the last bake and
 * rebuilds only on a difference, so whatever changes the parts must also clear m_seen.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/base/Log.h"

void SkinnedMeshRenderer::AddPart(MeshPtr mesh, Transform& bone, const Matrix4& offset) {
    m_parts.push_back({std::move(mesh), Handle<Transform>(bone), offset});
    m_seen.v.clear();  // the next bake must run
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    m_bones.clear();
    // A null pointer keeps its place as an empty handle, so the indices of later bones do not
    // shift.
    for (Transform* b : bones) m_bones.push_back(b ? Handle<Transform>(*b) : Handle<Transform>());
}

Status SkinnedMeshRenderer::SetSharedMesh(SkinnedMeshPtr mesh) {
    if (!mesh) return Status::Fail(fmt::format("no skinned mesh for {}", name()));
    // Checked whole first: a mesh that does not fit must not leave half a figure.
    for (const SkinnedMesh::Part& p : mesh->parts)
        if (p.bone < 0 || static_cast<size_t>(p.bone) >= m_bones.size())
            return Status::Fail(fmt::format("skinned mesh {} needs bone {}, but {} has {} bones", mesh->name, p.bone,
                                            name(), m_bones.size()));
    m_parts.clear();
    for (const SkinnedMesh::Part& p : mesh->parts)
        m_parts.push_back({p.mesh, m_bones[static_cast<size_t>(p.bone)], p.offset});
    m_sharedMesh = std::move(mesh);
    m_seen.v.clear();  // the next bake must run
    return {};
}

void SkinnedMeshRenderer::RemapReferences(const CloneMap& map) {
    MeshRenderer::RemapReferences(map);
    // A part holds its own copy of the bone handle, so remapping m_bones alone would leave a
    // clone's parts on the template's bones.
    for (Part& p : m_parts) p.bone = map.Remap(p.bone);
    for (Handle<Transform>& b : m_bones) b = map.Remap(b);
}

void SkinnedMeshRenderer::OnEnable() {
    MeshRenderer::OnEnable();
    Bake(true);
}

bool SkinnedMeshRenderer::Bake(bool force) {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter) {
        if (!m_reportedNoFilter) Log::Error("SkinnedMeshRenderer on {} has no MeshFilter to draw through", name());
        m_reportedNoFilter = true;
        return false;
    }
    // Unchanged bones and renderer: the last bake stands (a still knight costs nothing).
    std::vector<uint64_t>& seen = m_seen.v;
    const size_t n = m_parts.size();
    // For n parts, seen holds n + 1 versions, so a cleared list never matches, even with no parts
    // (0 against 1).
    bool moved = force || seen.size() != n + 1 || !m_baked.v || filter->mesh != m_baked.v;
    for (size_t i = 0; i < n && !moved; ++i) {
        Transform* bone = m_parts[i].bone.get();
        // ~0ull stands for a missing bone: when a bone goes, its stored version differs once, the
        // bake drops the part, and later bakes match again.
        moved = (bone ? bone->version() : ~0ull) != seen[i];
    }
    if (!moved && transform().version() == seen[n]) return true;

    if (!m_baked.v) m_baked.v = std::make_shared<Mesh>(name() + " (Skinned)");
    Mesh& out = *m_baked.v;
    out.vertices.clear();
    out.triangles.clear();
    out.colors.clear();
    out.faceColors.clear();
    seen.assign(n + 1, ~0ull);
    const Matrix4 toLocal = transform().worldToLocalMatrix();
    for (size_t i = 0; i < n; ++i) {
        const Part& p = m_parts[i];
        Transform* bone = p.bone.get();
        if (!bone || !p.mesh) continue;
        seen[i] = bone->version();
        // Faces keep their colours whichever way the part stored them; a mirroring bone
        // turns the winding, so swap to keep the fronts outside.
        const Mesh& m = *p.mesh;
        // Read from the right: part mesh to bone, bone to world, world to this renderer.
        const Matrix4 full = toLocal * bone->localToWorldMatrix() * p.offset;
        const bool flip = glm::determinant(glm::mat3(full)) < 0;
        const int base = static_cast<int>(out.vertices.size());
        for (const Vector3& v : m.vertices) out.vertices.push_back(Vector3(full * Vector4(v, 1)));
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            out.triangles.push_back(base + m.triangles[t]);
            // A mirrored triangle 0,1,2 is written as 0,2,1; the first corner stays, so the colour
            // taken from it below is the same either way.
            out.triangles.push_back(base + m.triangles[t + (flip ? 2 : 1)]);
            out.triangles.push_back(base + m.triangles[t + (flip ? 1 : 2)]);
            // One colour a triangle: the part's face colour if it has them, else the colour of the
            // triangle's first vertex, else white.
            out.faceColors.push_back(!m.faceColors.empty() ? m.faceColors[t / 3]
                                     : !m.colors.empty()   ? m.colors[static_cast<size_t>(m.triangles[t])]
                                                           : Color::White());
        }
    }
    seen[n] = transform().version();
    out.RecalculateNormals();
    out.RecalculateBounds();
    filter->mesh = m_baked.v;
    return true;
}
