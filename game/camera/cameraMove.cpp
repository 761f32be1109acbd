/*
 * Each frame adds the mouse movement to two running angles, rebuilds the rotation from them, then
 * moves along the new facing.
 */
#include "game/camera/cameraMove.h"

#include "engine/input/Input.h"

void cameraMove::Update() {
    cameraCurrentSpeed = Input::GetKey(KeyCode::F) ? cameraBoostSpeed : cameraSpeed;

    X += Input::GetAxis("Mouse X") * mouseSensitivity;
    Y += Input::GetAxis("Mouse Y") * mouseSensitivity;
    // Pitch is applied inside yaw, so the view never rolls.
    transform().SetLocalRotation(Quaternion::AngleAxis(X, Vec3::Up()) * Quaternion::AngleAxis(Y, Vec3::Left()));

    const float step = cameraCurrentSpeed * Time::deltaTime();
    transform().SetPosition(transform().position() + transform().forward() * (step * Input::GetAxis("Vertical")));
    transform().SetPosition(transform().position() + transform().right() * (step * Input::GetAxis("Horizontal")));
}
