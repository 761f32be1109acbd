#pragma once

#include "engine/Engine.h"

// The back key: pressed twice within the quit window in the lobby, it quits the app.
class ApplicationManager : public Component {
public:
    Ref<GameObject> quitTextTip;  // the hint that a second press quits; the first child by default
    bool quitTimerIsRunning = false;
    float timer = 2;
    float quitTime = 2;

    void Quit();
    void EscapeButtonWasClicked();

    static void Fields(FieldSet<ApplicationManager>& f) {
        f.Field("quitTextTip", &ApplicationManager::quitTextTip);
        f.Field("quitTime", &ApplicationManager::quitTime);
        f.Method("Quit", &ApplicationManager::Quit);
    }

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    static inline InstanceSlot<ApplicationManager> _instance;
};
