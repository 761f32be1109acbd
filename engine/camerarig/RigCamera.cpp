/*
 * Enrols the camera with the brain; a new number at each enabling lets the latest win ties.
 */
#include "engine/camerarig/RigCamera.h"

#include "engine/camerarig/CameraBrain.h"
#include "engine/core/Host.h"

void RigCamera::OnEnable() {
    CameraBrain& brain = host().System<CameraBrain>();
    _activationOrder = brain.NextActivationOrder();
    brain.Add(*this);
}

void RigCamera::OnDisable() { host().System<CameraBrain>().Remove(*this); }
