#pragma once
// A player for the tests: it looks at the world as a player sees it (what flies toward
// the knight, where the traps' moving parts are) and holds, releases and taps through the
// same input the game reads. It knows nothing of the game's inner state beyond what is on
// screen.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "InputDriver.h"
#include "core/ParroxUtils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UI.h"
#include "stage/Enemy.h"
#include "stage/LevelMgr.h"
#include "stage/Player.h"
#include "stage/Projectile.h"
#include "stage/Trap.h"
#include "stage/TrapCollider.h"

namespace autoplay {

struct Box {
    Vector3 lo{1e9f}, hi{-1e9f};
    void Add(Vector3 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool Valid() const { return lo.x <= hi.x; }
    bool Overlaps(const Box& o, float margin = 0) const {
        return lo.x - margin <= o.hi.x && hi.x + margin >= o.lo.x && lo.y - margin <= o.hi.y &&
               hi.y + margin >= o.lo.y && lo.z - margin <= o.hi.z && hi.z + margin >= o.lo.z;
    }
};

inline Box WorldBox(const BoxCollider& c) {
    Box b;
    const Matrix4 m = c.transform().localToWorldMatrix();
    const Vector3 h = c.size() * 0.5f;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = c.center() + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        b.Add(Vector3(m * Vector4(corner, 1)));
    }
    return b;
}

class AutoPlayer {
public:
    // Tuning: how soon before a throw arrives the finger comes up (the guard takes about
    // 0.1 s), and how far above his body the knight looks for a trap's moving part.
    float guardLead = 0.35f;
    float hitRadius = 0.9f;
    float nearRadius = 1.5f;
    float figureReach = 1.0f;
    float alertLevel = 0.8f;   // the sign's opacity from which the throw is near
    float afterThrow = 0.45f;  // the guard stays up this long after the sign goes
    float spearLook = 0.3f;    // how close under a spear's band he waits, past one step
    float spearWindow = 0.35f; // how long after the spear is pulled in he may still go
    float freshAlert = 0.55f;  // a sign this faint means the whole wait is still ahead
    float trapLookAhead = 0.6f;
    float trapMargin = 0.2f;
    float cannonKnockBack = 3.0f;  // how far a blocked cannon ball sinks him

    Player* Knight() const {
        if (!m_knight) {
            GameObject* g = GameObject::Find("Root/Objects/Player");
            m_knight = g ? g->GetComponent<Player>() : nullptr;
        }
        return m_knight.get();
    }

    // The knight's body: his colliders tagged "Player" (the shield is not body), measured
    // once a frame.
    Box Body() const {
        if (m_bodyFrame == Time::frameCount() && m_body.Valid()) return m_body;
        Box b;
        Player* k = Knight();
        if (!k) return b;
        if (m_bodyParts.empty()) {
            std::vector<Collider*> all;
            CollectColliders(k->transform(), all);
            for (Collider* c : all)
                if (c->gameObject().CompareTag("Player")) m_bodyParts.emplace_back(c);
        }
        for (const Handle<Collider>& h : m_bodyParts) {
            Collider* c = h.get();
            if (!c || !c->enabled()) continue;
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                Box w = WorldBox(*box);
                b.Add(w.lo);
                b.Add(w.hi);
            } else {
                Vector3 p = c->transform().position();
                b.Add(p - Vector3(0.3f));
                b.Add(p + Vector3(0.3f));
            }
        }
        if (!b.Valid()) {
            Vector3 p = k->transform().position();
            b.Add(p + Vector3(-0.4f, 0, -0.4f));
            b.Add(p + Vector3(0.4f, 1.8f, 0.4f));
        }
        m_body = b;
        m_bodyFrame = Time::frameCount();
        return b;
    }

    // Distance from a point to the knight's upright figure (feet to above the head: the
    // next steps lift him).
    float ToFigure(Vector3 p, const Box& body) const {
        const float x = std::clamp(p.x, body.lo.x, body.hi.x), z = std::clamp(p.z, body.lo.z, body.hi.z);
        const float y = std::clamp(p.y, body.lo.y, body.hi.y + figureReach);
        return glm::distance(p, Vector3(x, y, z));
    }

    // A throw that will reach the knight within guardLead, or is already close.
    bool ThreatComing() const {
        if (!m_flying) m_flying = GameObject::Find("Flying");
        GameObject* flying = m_flying.get();
        const Box body = Body();
        if (!flying || !body.Valid()) return false;
        Transform& list = flying->transform();
        const int n = list.childCount();
        if (static_cast<int>(m_thrown.size()) != n) m_thrown.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            GameObject& g = list.GetChild(i)->gameObject();
            // Looked up once a projectile: every throw of a run stays under the holder.
            Thrown& seen = m_thrown[static_cast<size_t>(i)];
            if (seen.object.get() != &g) seen = {&g, g.GetComponent<Projectile>(), g.GetComponent<Rigidbody>()};
            Projectile* p = seen.projectile.get();
            Rigidbody* rb = seen.body.get();
            // What falls is out of the game; what flies comes straight on.
            if (!p || !rb || rb->useGravity() || !g.activeInHierarchy() || !p->_IsFlying()) continue;
            const Vector3 pos = g.transform().position();
            const Vector3 v = rb->velocity();
            if (ToFigure(pos, body) < nearRadius) return true;
            for (int k = 1; k <= 12; ++k) {
                const float t = guardLead * static_cast<float>(k) / 12.0f;
                if (ToFigure(pos + v * t, body) < hitRadius) return true;
            }
        }
        return false;
    }

    // A trap's moving part where the knight is, or where his next steps take him.
    bool TrapInTheWay() {
        Box body = Body();
        if (!body.Valid()) return false;
        Box ahead = body;
        ahead.hi.y += trapLookAhead + StepRise();
        const float now = Time::unscaledTime();
        // The tower's traps, looked up again when a new tower stands.
        LevelMgr* tower = ParroxUtils::GetLevelMgr();
        if (tower != m_tower.get()) {
            m_tower = tower;
            m_traps.clear();
            // Each trap's height, read once: traps thrust and roll across the wall, not up it.
            for (TrapCollider* tc : Object::FindObjectsOfType<TrapCollider>())
                m_traps.push_back({tc, tc->transform().position().y});
        }
        for (const SeenTrap& seenTrap : m_traps) {
            TrapCollider* tc = seenTrap.trap.get();
            if (!tc) continue;
            // Far above or below: nothing to read there yet.
            const float ty = seenTrap.y;
            if (ty < body.lo.y - 4 || ty > body.hi.y + 6) continue;
            auto* box = tc->gameObject().GetComponent<BoxCollider>();
            Trap* trap = tc->m_trap.get();
            if (!box || !box->enabled() || !trap) continue;
            const Box part = WorldBox(*box);
            if (auto* spear = dynamic_cast<SpearTrap*>(trap)) {
                // A spear comes out on a beat: go past it just after it was pulled back in,
                // never while it is out or about to come out.
                Transform* shaft = spear->transform().GetChild(1);
                const float z = shaft ? shaft->localPosition().z : 0;
                auto& since = m_spearIn[spear];
                if (z <= -0.9f) {
                    if (since < 0) since = now;
                } else {
                    since = -1;
                }
                // Its height band across the face: wait just under it, cross it in one go.
                const float lo = part.lo.y - trapMargin, hi = part.hi.y + trapMargin;
                if (body.hi.y >= lo && body.lo.y <= hi) {
                    m_inSpearBand = true;  // inside: out of it as fast as he can
                    continue;
                }
                // Just past it under a cannon: a blocked ball would sink him back into it
                // and stun him there, so on out of its reach as well.
                if (body.lo.y > hi && body.lo.y - cannonKnockBack <= hi && Thrower() == ENEMY_CATEGORY::CANNON) {
                    m_overSpear = true;
                    continue;
                }
                // A step already begun still lifts him by a whole step (longer in fever).
                const float reach = spearLook + StepRise();
                if (body.lo.y > hi || body.hi.y + reach < lo) continue;  // past it, or not near yet
                const bool justIn = since >= 0 && now - since < spearWindow;
                if (!justIn) return true;
                // A blocked barrel or cannon ball knocks him back down: pass a spear only
                // with a throw's whole wait ahead, to be well above it when the next comes.
                if (HeavyThrower() && AlertLevel() > freshAlert) return true;
                continue;
            }
            if (part.Overlaps(ahead, trapMargin)) return true;
        }
        return false;
    }

    // The enemy's red sign: it grows opaque while the wait before a throw runs out and goes
    // at the throw. Close under the enemy the throw arrives at once, so the sign decides.
    SpriteRenderer* Sign() const {
        if (!m_sign) {
            GameObject* cams = GameObject::Find("Cameras");
            Transform* holder = cams && cams->transform().childCount() > 0 ? cams->transform().GetChild(0) : nullptr;
            Transform* sign = holder && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
            m_sign = sign ? sign->gameObject().GetComponent<SpriteRenderer>() : nullptr;
        }
        return m_sign.get();
    }

    bool ThrowImminent() {
        SpriteRenderer* sr = Sign();
        Transform* sign = sr ? &sr->transform() : nullptr;
        const float now = Time::time();
        if (!sr) return false;
        const bool shown = sign->localScale().x > 0.01f && sr->color.a > 0;
        if (shown && sr->color.a > alertLevel) m_alertHigh = true;
        if (!shown && m_alertHigh) {
            m_alertHigh = false;
            m_thrownAt = now;
        }
        if (shown && sr->color.a > alertLevel) return true;
        return now - m_thrownAt < afterThrow;
    }

    // How far one climb step lifts him: longer while the fever gauge is full (its glow shows).
    float StepRise() const {
        Player* k = Knight();
        return k ? k->m_fDashDistance + k->_FeverFuel() * 0.75f : 0.5f;
    }

    // The sign's opacity now (0 when it is not shown).
    float AlertLevel() const {
        SpriteRenderer* sr = Sign();
        return sr && sr->transform().localScale().x > 0.01f ? sr->color.a : 0.0f;
    }
    // The enemy above throws barrels or cannon balls (its figure shows which).
    bool HeavyThrower() const { return Thrower() != ENEMY_CATEGORY::ARCHER; }
    // What the enemy above throws (an archer when there is none).
    ENEMY_CATEGORY Thrower() const {
        LevelMgr* mgr = ParroxUtils::GetLevelMgr();
        if (!mgr) return ENEMY_CATEGORY::ARCHER;
        const int i = mgr->_CurrentEnemyIdx();
        if (i < 0 || i >= static_cast<int>(mgr->m_listEnemyObjs.size()) || !mgr->m_listEnemyObjs[static_cast<size_t>(i)])
            return ENEMY_CATEGORY::ARCHER;
        auto* e = mgr->m_listEnemyObjs[static_cast<size_t>(i)]->GetComponent<Enemy>();
        return e && e->m_enemyData ? e->m_enemyData->m_category : ENEMY_CATEGORY::ARCHER;
    }

    // Whether the finger should be down this frame.
    bool WantsHold() {
        Player* k = Knight();
        if (!k || k->_IsDead()) return false;
        const bool imminent = ThrowImminent();
        m_inSpearBand = false;
        m_overSpear = false;
        const bool trap = TrapInTheWay();
        // Inside a spear's band nothing matters more than getting out of it.
        if (m_inSpearBand && !trap) return true;
        // Just over one, only a throw that is really on its way is waited for.
        if (m_overSpear && !trap && !ThreatComing()) return true;
        // A throw on its way: the guard is up in a tenth of a second.
        if (ThreatComing() || imminent) return false;
        return !trap;
    }

    // One frame of play: Space held or let go as WantsHold says.
    void Frame() {
        const bool hold = WantsHold();
        Input::BeginFrame();
        Input::FeedKey(KeyCode::Space, hold);
        Engine::Frame(1.0f / 60.0f);
    }

    static void Tap(Vector2 p) { testinput::Tap(p); }
    // Taps the middle of a UI element found by its path from a root.
    static bool TapElement(const char* path) {
        GameObject* g = GameObject::Find(path);
        if (!g || !g->activeInHierarchy()) return false;
        if (!g->GetComponent<RectTransform>()) return false;
        Tap(testinput::Center(*g));
        return true;
    }

private:
    struct Thrown {
        Handle<GameObject> object;
        Handle<Projectile> projectile;
        Handle<Rigidbody> body;
    };
    mutable std::vector<Thrown> m_thrown;
    static void CollectColliders(Transform& t, std::vector<Collider*>& out) {
        for (Collider* c : t.gameObject().GetComponents<Collider>())
            if (c->enabled() && !c->isTrigger()) out.push_back(c);
        for (int i = 0; i < t.childCount(); ++i) CollectColliders(*t.GetChild(i), out);
    }

    mutable Handle<Player> m_knight;
    mutable std::vector<Handle<Collider>> m_bodyParts;
    mutable Box m_body;
    mutable int m_bodyFrame = -1;
    mutable Handle<GameObject> m_flying;
    mutable Handle<SpriteRenderer> m_sign;
    Handle<LevelMgr> m_tower;
    struct SeenTrap {
        Handle<TrapCollider> trap;
        float y;
    };
    std::vector<SeenTrap> m_traps;
    std::map<const SpearTrap*, float> m_spearIn;
    bool m_alertHigh = false;
    float m_thrownAt = -100;
    bool m_inSpearBand = false;
    bool m_overSpear = false;
};

}  // namespace autoplay
