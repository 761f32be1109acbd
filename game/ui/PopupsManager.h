#pragma once

#include <vector>

#include "engine/Engine.h"
#include "game/ui/Popup_Base.h"

namespace UI::Popups {


// Sets the popups up once and shows the rate-us popup on every arrival in the lobby until it has
// been answered.
class PopupsManager : public Component {
public:
    static inline InstanceSlot<PopupsManager> Instance;

    std::vector<Ref<Popup_Base>> popups;
    bool isPreviuoseLevelIsTutorialLevel = false;

    static void Fields(FieldSet<PopupsManager>& f) { f.Field("popups", &PopupsManager::popups); }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(const std::string& scene);
    uint64_t _sceneLoadedListener = 0;
};

}  // namespace UI::Popups
