#pragma once

#include <vector>

#include "engine/Engine.h"

class VirtualCamera;

// Holds a course's fixed cameras and keeps one of them on at a time.
class CamerasManager : public Component {
public:
    std::vector<Ref<VirtualCamera>> cams;

    // With showingPlayerCam every course camera goes off first. A camera this manager does not
    // hold (or none) changes nothing further.
    void ShowCamera(VirtualCamera* camToShow, bool showingPlayerCam);
    // The first held camera tagged "Player", or null.
    VirtualCamera* GetPlayerCamera() const;

    static void Fields(FieldSet<CamerasManager>&) {}

    void Start() override;
};
