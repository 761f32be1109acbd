/*
 * Forwards each static input query to the InputSystem of whichever host is current at the moment
 * of the call. Nothing is cached here, so the same query can answer differently once another host
 * becomes current.
 */
#include "engine/input/Input.h"

#include "engine/core/Host.h"
#include "engine/input/InputSystem.h"

namespace {
InputSystem& System() { return Host::Current().System<InputSystem>(); }
}  // namespace

bool Input::GetKey(KeyCode key) { return System().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return System().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return System().GetKeyUp(key); }
bool Input::anyKey() { return System().anyKey(); }
bool Input::anyKeyDown() { return System().anyKeyDown(); }
float Input::GetAxis(std::string_view name) { return System().GetAxis(name); }
float Input::GetAxisRaw(std::string_view name) { return System().GetAxisRaw(name); }
Vec2 Input::mousePosition() { return System().pointerPosition(); }
bool Input::playsByTouch() { return System().playsByTouch(); }
