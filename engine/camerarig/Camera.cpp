/*
 * Enrols a real camera with its host's brain on enable and withdraws it on disable.
 */
#include "engine/camerarig/Camera.h"

#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/RigCamera.h"
#include "engine/core/Host.h"

void Camera::OnEnable() { host().System<CameraBrain>().AddCamera(*this); }

void Camera::OnDisable() { host().System<CameraBrain>().RemoveCamera(*this); }
