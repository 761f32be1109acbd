#pragma once

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"

class CameraController;

// The spectating screen: shown by the local player's camera while it watches others. Its buttons
// and the keys (Right or E: next, Left or Q: previous) change the watched runner, and its text
// says whom the camera watches.
class SpectateControls : public Component {
public:
    Ref<Text> watchingText;

    void Next();
    void Previous();
    // "Watching NAME": the runner's name as its label shows it, else "Bot 3" by its place in the list.
    std::string WatchingLine() const;

    static void Fields(FieldSet<SpectateControls>& f) {
        f.Field("watchingText", &SpectateControls::watchingText);
        f.Method("Next", &SpectateControls::Next);
        f.Method("Previous", &SpectateControls::Previous);
    }

    void Update() override;

private:
    // The local player's camera while it spectates, or null.
    CameraController* Spectating() const;
};
