/*
 * Keeps the transform hierarchy: local position, rotation and scale, world values cached from
 * them, and the parent and child links. Setters store a local value and call Invalidate, which
 * marks the whole subtree dirty. World values are recomputed later, on demand, by RecomputeWorld,
 * so several changes in a row cost one computation. World-space setters convert into the parent's
 * space and end in the local setters. A parent owns its child objects and a scene owns its roots,
 * so SetParent also moves ownership.
 */
#include <cmath>
#include <vector>

#include "platform/engine/EngineCore.h"

// ---- Transform ----

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

void Transform::SetLocalPosition(const Vector3& p) {
    // Setting an equal value leaves the caches and m_version alone, so the subtree is not
    // recomputed for nothing.
    if (p == m_localPosition) return;
    m_localPosition = p;
    m_localDirty = true;
    Invalidate();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalized before the comparison, because the stored rotation is a unit quaternion and a
    // scaled copy of it should count as no change.
    Quaternion n = glm::normalize(q);
    if (n == m_localRotation) return;
    m_localRotation = n;
    m_localDirty = true;
    Invalidate();
}

void Transform::SetLocalScale(const Vector3& s) {
    if (s == m_localScale) return;
    m_localScale = s;
    m_localDirty = true;
    Invalidate();
}

void Transform::Invalidate() {
    // A dirty transform has only dirty descendants, so there is nothing left to mark. It also
    // means m_version steps once per change from clean to dirty, not once per setter call.
    if (m_dirty) return;
    m_dirty = true;
    ++m_version;
    if (m_children.empty()) return;
    // By hand, not recursion: a hierarchy may be very deep. The stack is kept between calls
    // (nothing in here calls out, so it is never in use twice on a thread).
    static thread_local std::vector<Transform*> stack;
    stack.clear();
    for (auto& ch : m_children) stack.push_back(&ch->m_transform);
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // This subtree is already marked, by the same rule as above.
        if (t->m_dirty) continue;
        t->m_dirty = true;
        ++t->m_version;
        for (auto& ch : t->m_children) stack.push_back(&ch->m_transform);
    }
}

void Transform::RecomputeWorld() const {
    // The dirty chain ends below a clean transform (or the root): compute it top down.
    const Transform* inlineChain[16];
    std::vector<const Transform*> longChain;
    int n = 0;
    for (const Transform* t = this; t && t->m_dirty; t = t->m_parent) {
        if (n < 16) inlineChain[n] = t;
        else {
            // The first 16 links fit on the stack. A deeper chain copies them into the vector once
            // and goes on there, so with 20 dirty levels longChain holds all 20 and inlineChain is
            // no longer read.
            if (longChain.empty()) longChain.assign(inlineChain, inlineChain + 16);
            longChain.push_back(t);
        }
        ++n;
    }
    // The chain was gathered from child to ancestor, so walking it backwards means p->m_world
    // below is already up to date for each step.
    for (int i = n - 1; i >= 0; --i) {
        const Transform* t = longChain.empty() ? inlineChain[i] : longChain[i];
        if (t->m_localDirty) {
            t->m_local = glm::translate(Matrix4(1.0f), t->m_localPosition) * glm::mat4_cast(t->m_localRotation) *
                         glm::scale(Matrix4(1.0f), t->m_localScale);
            t->m_localDirty = false;
        }
        const Matrix4& local = t->m_local;
        if (const Transform* p = t->m_parent) {
            t->m_world = p->m_world * local;
            t->m_worldRotation = glm::normalize(p->m_worldRotation * t->m_localRotation);
            // World scale is the plain product per axis. Any shear from a rotated child under an
            // unevenly scaled parent shows only in m_world.
            t->m_worldScale = p->m_worldScale * t->m_localScale;
        } else {
            t->m_world = local;
            t->m_worldRotation = t->m_localRotation;
            t->m_worldScale = t->m_localScale;
        }
        t->m_dirty = false;
        // The inverse is only marked here and is computed when worldToLocalMatrix is next asked
        // for it.
        t->m_inverseDirty = true;
    }
}

Matrix4 Transform::worldToLocalMatrix() const {
    UpdateWorld();
    if (m_inverseDirty) {
        m_worldInverse = glm::inverse(m_world);
        m_inverseDirty = false;
    }
    return m_worldInverse;
}

void Transform::SetPosition(const Vector3& p) {
    if (!m_parent) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(Vector3(m_parent->worldToLocalMatrix() * Vector4(p, 1.0f)));
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the local one is inverse(parent) * q.
    SetLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

void Transform::Translate(const Vector3& v, Space space) {
    // In self space the offset is turned by the rotation but not scaled: moving by 1 covers one
    // world unit whatever the scale.
    if (space == Space::World) SetPosition(position() + v);
    else SetPosition(position() + rotation() * v);
}

void Transform::Rotate(const Vector3& e, Space space) {
    Quaternion q = QuaternionFromEuler(e);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self) SetLocalRotation(m_localRotation * q);
    else SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // A target at the transform's own position gives no direction, and normalizing it would divide
    // by zero, so the rotation stays.
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    Vector3 up = worldUp;
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = Vector3(0, 0, 1);
    // Forward is +z, as the common engines have it.
    Vector3 right = glm::normalize(glm::cross(up, dir));
    // With up (0,1,0) and dir (0,0,1), right is (1,0,0) and this gives (0,1,0), so the basis is
    // the identity.
    Vector3 realUp = glm::cross(dir, right);
    glm::mat3 basis(right, realUp, dir);
    SetRotation(glm::quat_cast(basis));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == m_parent) return;
    // Walks up from the new parent. Meeting this transform there would close a loop, and every
    // walk towards the root would then run forever.
    for (Transform* t = newParent; t; t = t->m_parent)
        if (t == this) {
            Log::Error("Cannot parent {} under its own child", m_owner->name());
            return;
        }
    // World values and scene are read before Detach, while the old parent still defines them.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Scene* scene = m_owner->scene();
    std::unique_ptr<GameObject> owned = E().Detach(*m_owner);
    if (!owned) return;
    if (newParent) {
        m_parent = newParent;
        newParent->m_children.push_back(std::move(owned));
    } else {
        // A child whose scene is unloading must not become a root there, or it would be destroyed
        // with that scene.
        if (!scene || scene->m_unloading) scene = E().ActiveOrDefault();
        m_owner->m_scene = scene;
        scene->m_roots.push_back(std::move(owned));
    }
    Invalidate();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = m_parent ? m_parent->lossyScale() : Vector3(1);
        // A parent scale of nearly zero cannot be divided out, so the world value is used as it
        // is. Otherwise a world scale of 6 under a parent scale of 3 gives a local 2.
        auto div = [](float a, float b) { return std::abs(b) < 1e-8f ? a : a / b; };
        SetLocalScale(Vector3(div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)));
    }
    // Comes last, when the links are final, because the new parent or scene may change whether the
    // object is active.
    E().RefreshActivation(*m_owner);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(m_children.size())) return nullptr;
    return &m_children[index]->m_transform;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    // For "Arm/Hand" the first round looks for a child "Arm" and the second for "Hand" below it.
    // An empty path returns this transform, and among equal names the first child wins.
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& ch : t->m_children)
            if (ch->name() == part) {
                next = &ch->m_transform;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    const auto* list = m_parent ? &m_parent->m_children : (m_owner->m_scene ? &m_owner->m_scene->m_roots : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == m_owner) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = m_parent ? &m_parent->m_children : (m_owner->m_scene ? &m_owner->m_scene->m_roots : nullptr);
    if (!list) return;
    int from = GetSiblingIndex();
    // The list holds at least this object, so the upper bound is never negative.
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto item = std::move((*list)[from]);
    list->erase(list->begin() + from);
    // The target index counts positions after the removal: moving A from 0 to 2 in A B C D gives B
    // C A D.
    list->insert(list->begin() + to, std::move(item));
}

bool Transform::IsChildOf(const Transform& other) const {
    // The walk starts at the transform itself, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

void Transform::DetachChildren() {
    while (!m_children.empty()) m_children.back()->m_transform.SetParent(nullptr, true);
}

std::weak_ptr<const void> Transform::LifeToken() const { return m_owner->LifeToken(); }
