#pragma once

#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/net/client/NetworkCallbacks.h"
#include "engine/ui/Text.h"

class NetworkView;

namespace Com::Kelvaroth7::Wobbleon {

// The lobby's play buttons and the connection to the multiplayer service. Offline play loads a
// random course at once; online play joins a random room of 20 places or creates one, and the
// room's master client fills the free places with bots (each bot lowers the room's maximum by
// one) until the room is full, then loads the first course for the whole room.
//
// The lobby gives it a NetworkView (a scene view id) for "UpdateBotCount"; the boot scene's copy
// has none and only keeps the connection.
class Launcher : public Component, public NetworkCallbacks {
public:
    static constexpr const char* FirstOnlineCourse = "Level_4_candy_new";
    static constexpr const char* updateBotCountRPC = "UpdateBotCount";
    static constexpr float kRetrySeconds = 0.5f;
    static constexpr float kBotTimerSeconds = 1;
    static constexpr int kMaxPlaces = 20;

    Ref<GameObject> controlPanel;
    Ref<GameObject> progressLabel;
    Ref<Text> playersInTheRoom;
    // Shown for a few seconds when online play is asked for without a connection, so the press
    // is not met with silence; may be empty.
    Ref<GameObject> noConnectionMessage;
    float noConnectionSeconds = 3;
    // Shown for a few seconds when the server ended the player's room (its host went, or the
    // host took the player out of the round), its label saying why; may be empty.
    Ref<GameObject> roomEndedMessage;
    float roomEndedSeconds = 6;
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
    // Received from the master client: its count of the room's bots.
    void UpdateBotCount(int botCountReceived);
    // People in the room plus bots, over 20 ("8/20").
    std::string PlayersText() const;

    static void Fields(FieldSet<Launcher>& f) {
        f.Field("controlPanel", &Launcher::controlPanel);
        f.Field("progressLabel", &Launcher::progressLabel);
        f.Field("playersInTheRoom", &Launcher::playersInTheRoom);
        f.Field("noConnectionMessage", &Launcher::noConnectionMessage);
        f.Field("noConnectionSeconds", &Launcher::noConnectionSeconds, {0, 60});
        f.Field("roomEndedMessage", &Launcher::roomEndedMessage);
        f.Field("roomEndedSeconds", &Launcher::roomEndedSeconds, {0, 60});
        f.Method("PlaySolo", &Launcher::PlaySolo);
        f.Method("PlayTournament", &Launcher::PlayTournament);
        f.Method("PlayOffline", &Launcher::PlayOffline);
        f.Method("PlayTrainingLevel", &Launcher::PlayTrainingLevel);
        f.Method("LoadOfflineScene", &Launcher::LoadOfflineScene);
        f.Method("Disconnect", &Launcher::Disconnect);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnConnectedToMaster() override;
    void OnDisconnected(DropReason cause) override;
    void OnJoinRandomFailed(const std::string& message) override;
    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(const NetPerson& person) override;
    void OnPlayerLeftRoom(const NetPerson& person) override;
    void OnMasterClientSwitched(const NetPerson& newMaster) override;

private:
    void SelectMode(const char* mode);
    void ConnectToServer();
    Routine RetryConnection();
    Routine ShowNoConnection();
    Routine ShowRoomEnded(std::string text);
    Routine AddBotsRoutine();
    void AddABot();
    void LoadArena();
    void RefreshPlayersText();
    void SendBotCount();
    bool RoomIsFull() const;
    void ShowSearching(bool searching);

    Ref<NetworkView> _view;
    bool _arenaLoaded = false;  // the first course is loading for the room
    RoutineHandle _noConnectionRoutine{};
    uint64_t _trainingListener = 0;  // the boot's request for the training course
};

}  // namespace Com::Kelvaroth7::Wobbleon
