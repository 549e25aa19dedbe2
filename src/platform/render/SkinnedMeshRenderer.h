#pragma once
// Rigid skinning: a renderer whose mesh is made of parts that each follow a bone (a
// transform anywhere in the scene). When a camera draws it (or the baked mesh is asked
// for), and a bone or the renderer moved since the last time, the parts are carried
// through their bones into the renderer's own space and written as one mesh into the
// MeshFilter on the same object, which then draws as any mesh does. A headless run that
// draws nothing bakes nothing.
// It is a MeshRenderer, so its material is set and swapped the same way.
//
//   auto& skin = body.AddComponent<SkinnedMeshRenderer>();   // beside a MeshFilter
//   skin.AddPart(helmetMesh, headBone);
//   skin.AddPart(legMesh, leftLeg, glm::translate(Matrix4(1.0f), Vector3(0, -0.2f, 0)));
//
// Or dressed in a shared skinned mesh whose parts name their bones by index in the
// renderer's own bone list, so one outfit fits every copy of a figure:
//
//   skin.SetBones({&hips, &chest, &head});
//   if (Status s = skin.SetSharedMesh(outfit); !s) Log::Error("{}", s.error());
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/render/MeshRenderer.h"

// Parts that each follow one bone of a skeleton, named by index; no bones of its own.
struct SkinnedMesh {
    struct Part {
        MeshPtr mesh;
        int bone = 0;          // into the renderer's bone list
        Matrix4 offset{1.0f};  // mesh space to bone space
    };
    std::string name;
    std::vector<Part> parts;
};
using SkinnedMeshPtr = std::shared_ptr<const SkinnedMesh>;

class SkinnedMeshRenderer : public Behaviour<SkinnedMeshRenderer, MeshRenderer> {
public:
    struct Part {
        MeshPtr mesh;             // in the bone's space (through offset)
        Handle<Transform> bone;   // a part whose bone is gone is left out
        Matrix4 offset{1.0f};     // mesh space to bone space
    };

    // Joins the mesh at the next bake.
    void AddPart(MeshPtr mesh, Transform& bone, const Matrix4& offset = Matrix4(1.0f));
    const std::vector<Part>& parts() const { return m_parts; }

    // The skeleton that shared meshes bind to, by index.
    void SetBones(const std::vector<Transform*>& bones);
    size_t boneCount() const { return m_bones.size(); }
    // Replaces the parts by the mesh's, each on the bone its index names. A null mesh, or
    // one naming a bone outside the list, fails and leaves the renderer as it was.
    Status SetSharedMesh(SkinnedMeshPtr mesh);
    const SkinnedMeshPtr& sharedMesh() const { return m_sharedMesh; }

    // Writes the posed mesh now (when something moved since the last bake, or force).
    // False without a MeshFilter beside it (logged once).
    bool Bake(bool force = false);
    // The mesh of the parts as the bones stand now (baked first when they moved); null
    // without a MeshFilter.
    const MeshPtr& bakedMesh() const {
        const_cast<SkinnedMeshRenderer*>(this)->Bake();
        return m_baked.v;
    }
    void PrepareToDraw() override { Bake(); }

    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& o)
        : Behaviour<SkinnedMeshRenderer, MeshRenderer>(o), m_parts(o.m_parts), m_bones(o.m_bones), m_sharedMesh(o.m_sharedMesh) {}
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnEnable() override;

private:
    std::vector<Part> m_parts;
    std::vector<Handle<Transform>> m_bones;
    SkinnedMeshPtr m_sharedMesh;
    // Own to each copy: a template's copies never write into one another's mesh.
    render_detail::Fresh<MeshPtr> m_baked;
    render_detail::Fresh<std::vector<uint64_t>> m_seen;  // bone versions, then the renderer's
    bool m_reportedNoFilter = false;
};
