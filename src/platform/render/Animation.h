#pragma once
// The animation slot of the frame: every enabled animator and skeletal animation steps
// here, between Update and LateUpdate, each in scaled or unscaled time as it chooses.
#include <functional>

class Component;
class GameObject;

namespace Animation {

// Steps every enabled animated component once, in the order they were enabled. Components
// enabled during the pass step from the next pass on; ones disabled, destroyed or queued
// for destruction (their object or a parent) before their turn are skipped.
void Update(float scaledDelta, float unscaledDelta);

// How many animated components are registered (enabled and alive).
int RegisteredCount();

namespace detail {
// Queued for destruction, itself or through an ancestor: it steps no more.
bool IsDying(const Component& c);
using StepFn = void (*)(Component&, float scaledDelta, float unscaledDelta);
// Called by the animated components from OnEnable and OnDisable (and their destructors).
void Register(Component& c, StepFn step);
void Unregister(Component& c);
}  // namespace detail

}  // namespace Animation
