#pragma once

#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"


namespace Com::Kelvaroth7::Wobbleon {

// The lobby's play buttons and the connection to the multiplayer service. Offline play loads a
// random course at once; online play needs the service's rooms.
class Launcher : public Component {
public:
    static constexpr const char* FirstOnlineCourse = "Level_4_candy_new";

    Ref<GameObject> controlPanel;
    Ref<GameObject> progressLabel;
    Ref<Text> playersInTheRoom;
    bool isConnecting = false;
    int botCount = 0;
    std::string gameVersion = "1";
    std::string gameModeSelected;
    uint8_t maxPlayersPerRoom = 20;

    void PlaySolo();
    void PlayTournament();
    void PlayOffline();
    void PlayTrainingLevel();
    void LoadOfflineScene(std::string sceneName);
    void Connect();
    void Disconnect();

    static void Fields(FieldSet<Launcher>& f) {
        f.Field("controlPanel", &Launcher::controlPanel);
        f.Field("progressLabel", &Launcher::progressLabel);
        f.Field("playersInTheRoom", &Launcher::playersInTheRoom);
        f.Method("PlaySolo", &Launcher::PlaySolo);
        f.Method("PlayTournament", &Launcher::PlayTournament);
        f.Method("PlayOffline", &Launcher::PlayOffline);
        f.Method("PlayTrainingLevel", &Launcher::PlayTrainingLevel);
        f.Method("LoadOfflineScene", &Launcher::LoadOfflineScene);
        f.Method("Disconnect", &Launcher::Disconnect);
    }

    void Awake() override;
    void Start() override;

private:
    void SelectMode(const char* mode);
    void ConnectToServer();
    Routine RetryConnection();
};

}  // namespace Com::Kelvaroth7::Wobbleon
