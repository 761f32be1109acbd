#include "GameApp.h"

#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "game/flow/GameSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fmt/core.h>

#include "Autopilot.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/net/client/NetworkClient.h"
#include "engine/net/client/NetworkView.h"
#ifndef __EMSCRIPTEN__
#include "engine/net/transport/EnetClientTransport.h"
#endif
#include "engine/net/transport/NetworkSettings.h"
#include "engine/net/transport/WsClientTransport.h"
#include "engine/platform/FrameDriver.h"
#include "engine/services/CloudWorker.h"
#include "engine/services/LocalAdvertisingSdk.h"
#include "engine/services/LocalPurchaseService.h"
#include "engine/services/Services.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/storage/PrefsSystem.h"
#include "engine/ui/Slider.h"
#include "game/GameComponents.h"
#include "game/characters/CharacterMovement.h"
#include "game/characters/Player.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/SceneNames.h"
#include "game/online/PlayerNameInputField.h"
#include "game/ui/NoInternetIcon.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
// The most game time one paced frame may cover, six frames' worth at 60 a second. After a stall of
// 2 s the game advances by 0.1 s and the other 1.9 s are dropped.
constexpr float kLongestOnlineFrame = 0.1f;

// A variable that is set but empty counts as unset. With neither variable usable the folder is
// relative, so it depends on where the program was started.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "tumblerun").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "tumblerun").string();
    return "tumblerun-data";
}

// The bar the player is watching: the boot bar first, then the loading screen's.
Slider* VisibleLoadingBar(LoadingManager* boot) {
    if (boot && boot->loadingSlider) return boot->loadingSlider.Get();
    // The loading screen can exist while hidden, so it has to be active in the hierarchy before
    // its bar counts as visible.
    if (auto* loading = GameSceneLoadingManager::Instance.Get();
        loading && loading->loadingScreen && loading->loadingScreen->activeInHierarchy())
        return loading->loadingSlider.Get();
    return nullptr;
}

// Rounds and places as both the progress lines and the report give them: rounds count from 1, and
// no place is "no place" in a line and null in the report.
int RoundNumber(int index) { return index + 1; }
// Two returns instead of one conditional expression, because an int and nullptr have no common
// type; each converts to Value by itself. Place(3) gives 3, Place(0) gives null.
RunReport::Value Place(int place) {
    if (place > 0) return place;
    return nullptr;
}
// A race time in the report, or null when nobody finished.
RunReport::Value RaceTime(float seconds) {
    // Zero is a real time here; only a negative one stands for no finisher.
    if (seconds >= 0) return static_cast<double>(seconds);
    return nullptr;
}
std::string PlaceText(int place) { return place > 0 ? fmt::format("place {}", place) : "no place"; }

}  // namespace

GameApp::GameApp(AppOptions options, AppViewFactory viewFactory)
    : _options(std::move(options)), _viewFactory(std::move(viewFactory)) {}
// Autopilot is a complete type here, as deleting it through its smart pointer requires.
GameApp::~GameApp() = default;

// Can be called before there is a host, when the time shows as 0. The flush lets a program reading
// a pipe see each line at once, and makes a write error show up in the stream's state for
// WriteError.
void GameApp::Progress(const std::string& line) const {
    if (_options.quiet) return;
    double t = _host ? _host->clock().realtimeSinceStartup : 0;
    std::printf("[%8.2f s] %s\n", t, line.c_str());
    std::fflush(stdout);
}

// Run asks this after each frame. When several outputs have failed, the order here decides which
// one is named. Nobody checks the printf calls in Progress: stdout's error flag stays set once a
// write fails, so testing it here is enough.
std::string GameApp::WriteError() const {
    if (!_report.Error().empty()) return _report.Error();
    if (!_trace.Error().empty()) return _trace.Error();
    if (_host && !_host->log().FileError().empty()) return "can't write the log file: " + _host->log().FileError();
    if (std::ferror(stdout)) return "can't write the progress output";
    return {};
}

// Each step of the start-up, in order; the first that fails ends it, its error saying what was
// wrong and carrying the exit code (a bad flag, bad content, a folder in use; otherwise Failure).
Result<void> GameApp::Prepare() {
    if (!_options.headless && !_viewFactory) return Error{"this program has no window view: run with --headless"};
    auto dataDir = OpenDataFolder();
    if (!dataDir) return Error{dataDir.ErrorMessage(), dataDir.ErrorCode()};
    RegisterGameComponents();
    auto content = LoadContent();
    if (!content) return Error{content.ErrorMessage(), content.ErrorCode()};
    if (auto started = StartHost(*dataDir); !started) return started;
    Host::Scope scope(*_host);
    if (auto opened = OpenRunFiles(*dataDir); !opened) return opened;
    if (auto store = StartStore(**content, *dataDir); !store) return store;
    content.Value()->InstallInto(*_host);
    if (auto sound = PrepareSound(); !sound) return sound;
    if (auto network = PrepareNetwork(**content); !network) return network;
    PrepareRun(content.Value()->catalogue().roots().front());
    return OpenView();
}

Result<std::string> GameApp::OpenDataFolder() {
    std::string dataDir = _options.dataDir.empty() ? DefaultDataDir() : _options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) return Error{fmt::format("can't create the data folder {}: {}", dataDir, ec.message())};
    bool inUse = false;
    auto lock = DataFolderLock::Acquire(dataDir, inUse);
    if (!lock) return Error{lock.ErrorMessage(), inUse ? DataFolderInUse : Failure};
    _folderLock.emplace(std::move(lock.Value()));
    return dataDir;
}

// The built-in content with --content laid over it, checked whole before anything runs.
Result<std::shared_ptr<const Content>> GameApp::LoadContent() {
    std::vector<fs::path> roots{ContentCatalogue::BuiltInFolder()};
    if (!_options.contentDir.empty()) roots.emplace_back(_options.contentDir);
    auto content = ContentLoader::Load(roots);
    if (!content) return Error{"content error: " + content.ErrorMessage(), BadContent};
    if (!_options.untilScene.empty() && !content.Value()->HasScene(_options.untilScene))
        return Error{"--until-scene: there is no scene '" + _options.untilScene + "' in the content", BadFlags};
    if (!content.Value()->qualityLevels())
        return Error{fmt::format("content error: no quality.json in {}", roots.front().generic_string()), BadContent};
    return content;
}

// The host with its log and its store of saved data.
Result<void> GameApp::StartHost(const std::string& dataDir) {
    _host = std::make_unique<Host>(Host::Settings{.seed = _options.seed, .captureLog = false, .logToStderr = false});
    Host::Scope scope(*_host);
    std::string logFile = _options.logFile.empty() ? (fs::path(dataDir) / "log.txt").string() : _options.logFile;
    if (!_host->log().OpenFile(logFile)) return Error{"can't write the log file " + logFile};
    if (!_options.quiet)
        _host->log().AddListener([](const LogLine& line) {
            if (line.level == LogLevel::Error) std::fprintf(stderr, "error: %s\n", line.text.c_str());
        });
    if (auto store = _host->System<PrefsSystem>().UseFile(fs::path(dataDir) / "prefs.sqlite"); !store)
        return Error{"can't open the saved data: " + store.ErrorMessage()};
    // What the store had to do about damaged saved data is for the player to see, not only the log.
    KeyValueStore& store = _host->System<PrefsSystem>().store();
    for (const std::string& warning : store.Warnings()) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    store.warned.Add([](const std::string& warning) { std::fprintf(stderr, "warning: %s\n", warning.c_str()); });
    return {};
}

// The services' files in the data folder, the report and the trace.
Result<void> GameApp::OpenRunFiles(const std::string& dataDir) {
    const auto cloudFailure = _options.cloudFail == "auth"   ? LocalCloudPlatform::Failure::SignIn
                              : _options.cloudFail == "deps" ? LocalCloudPlatform::Failure::Dependencies
                                                             : LocalCloudPlatform::Failure::None;
    if (auto files = Services::Current().UseDataFolder(dataDir, cloudFailure); !files)
        return Error{"can't open the analytics files: " + files.ErrorMessage()};
    // Headless, each frame waits for the cloud's answers, so that a seed gives the same run; in a
    // window they arrive when they arrive. The files are flushed when the host goes. Without a
    // thread of its own (the browser) the cloud's jobs run when the frame settles them.
    Services::Current().settleCloudEachFrame = _options.headless || !CloudWorker::kOwnThread;
    std::string error;
    if (!_options.reportFile.empty() && !_report.Open(_options.reportFile, error)) return Error{error};
    if (!_options.traceFile.empty() && !_trace.Open(_options.traceFile, error)) return Error{error};
    return {};
}

// The store's catalogue is content; its ledger is saved data, never replaced when unreadable.
Result<void> GameApp::StartStore(const Content& content, const std::string& dataDir) {
    const auto catalogueFile = content.ResolveFile("store.json");
    if (!catalogueFile)
        return Error{fmt::format("content error: no store.json in {}",
                                 content.catalogue().roots().front().generic_string()),
                     BadContent};
    auto catalogue = StoreCatalogue::LoadFile(*catalogueFile);
    if (!catalogue) return Error{"content error: " + catalogue.ErrorMessage(), BadContent};
    if (!_options.buyPack.empty() && !catalogue.Value().Find(_options.buyPack))
        return Error{"--buy-pack: there is no product '" + _options.buyPack + "' in " + catalogueFile->generic_string(),
                     BadFlags};
    auto ledger = PurchaseLedger::Open(fs::path(dataDir) / "purchases.sqlite");
    if (!ledger) return Error{ledger.ErrorMessage()};
    Services& services = _host->System<Services>();
    services.SetPurchases(
        std::make_unique<LocalPurchaseService>(_host->log(), std::move(catalogue).Value(), std::move(ledger).Value()));
    services.SetAdvertising(
        std::make_unique<LocalAdvertisingSdk>(_host->log(),
                                              LocalAdvertisingSdk::Settings{.fillRate = _options.adFill,
                                                                            .loadSeconds = 1,
                                                                            .advertSeconds = _options.adSeconds,
                                                                            .seed = _options.seed}));
    return {};
}

// Headless runs stay silent unless they record; a window plays on the machine's device.
Result<void> GameApp::PrepareSound() {
    AudioSystem& audio = _host->System<AudioSystem>();
    AudioSettings::Load(audio);
    if (!_options.audioOut.empty()) {
        if (auto opened = audio.OpenRecorder(); !opened) return opened;
        if (auto recording = audio.RecordTo(_options.audioOut); !recording)
            return Error{"--audio-out: " + recording.ErrorMessage()};
    } else if (!_options.headless && !_options.mute) {
        audio.OpenOutput((ContentCatalogue::BuiltInFolder() / "openal.conf").string());
    }
    if (auto loaded = audio.LoadAll(); !loaded) return Error{"content error: " + loaded.ErrorMessage(), BadContent};
    _host->System<GameSounds>();
    return {};
}

// content/network.json, read through the catalogue as every content file is. Online play reaches a
// server only when one is named; without it the game stays offline.
Result<void> GameApp::PrepareNetwork(const Content& content) {
    const auto file = content.ResolveFile("network.json");
    auto network = file ? NetworkSettings::LoadFile(*file) : Result<NetworkSettings>(NetworkSettings{});
    if (!network) return Error{"content error: " + network.ErrorMessage(), BadContent};
#ifdef __EMSCRIPTEN__
    // The page reaches the room server's WebSocket listener: ?server=ws://HOST:PORT (or wss://, or
    // a bare HOST:PORT taken as ws://), else the content's "webSocket" address; without either it
    // stays offline.
    std::string server = _options.server.empty() ? network.Value().webSocket : _options.server;
    if (server.empty()) return {};
    if (server.find("://") == std::string::npos) server = "ws://" + server;
#else
    if (_options.server.empty()) return {};
    const std::string& server = _options.server;
#endif
    if (auto set = network.Value().SetServer(server); !set) return set;
    NetworkClient& client = _host->System<NetworkClient>();
    client.settings = network.Value();
    client.SetTransportFactory([traffic = _traffic](const NetworkSettings& s) -> std::unique_ptr<ClientTransport> {
        // A ws:// or wss:// server (given, or where a redirect sends a browser's kind) over WebSocket.
        std::unique_ptr<ClientTransport> transport;
#ifdef __EMSCRIPTEN__
        transport = std::make_unique<WsClientTransport>(s);
#else
        if (s.scheme.empty()) transport = std::make_unique<EnetClientTransport>(s);
        else transport = std::make_unique<WsClientTransport>(s);
#endif
        return std::make_unique<TrafficMeter>(std::move(transport), traffic);
    });
    return {};
}

// What the run starts with: the player's name, the autopilot, the report's and progress's listeners.
void GameApp::PrepareRun(const fs::path& builtIn) {
    // The name the lobby's field would have saved: it becomes the nickname when the lobby starts.
    if (!_options.name.empty())
        PlayerPrefs::SetString(Com::Kelvaroth7::Wobbleon::PlayerNameInputField::PlayerNamePrefKey, _options.name);
    _host->log().Write(LogLevel::Info, "Built-in content: " + builtIn.generic_string(), 0);
    if (!_options.headless) Services::Current().links().SetDesktopOpener(LinkHandler::FindDesktopOpener());
    // In a window the autopilot is watched: it gives each screen a moment before it clicks on.
    if (_options.autoplay)
        _autopilot = std::make_unique<Autopilot>(*_host, _options.mode, _options.headless ? 0.0 : 2.5,
                                                 _options.buyPack);
    Subscribe();
    if (!_options.server.empty()) SubscribeNetwork();
}

Result<void> GameApp::OpenView() {
    if (_options.headless) return {};
    std::string error;
    if (!(_view = _viewFactory(*_host, _options, error))) return Error{error};
    return {};
}

void GameApp::OnRoundStarted(const RoundStarted& e) {
    const int round = RoundNumber(e.round);
    Progress(fmt::format("round {} on {}: {} runners, {} qualify ({} people, {} bots)", round, e.course, e.runners,
                         e.quota, e.people, e.bots));
    _report.Write(_host->clock().realtimeSinceStartup, "round_started",
                  {{"course", e.course},
                   {"round", round},
                   {"runners", e.runners},
                   {"quota", e.quota},
                   {"people", e.people},
                   {"bots", e.bots}});
    _trainingRound = e.training;
    _trafficAtRoundStart = *_traffic;
    _roundStartedAt = _host->clock().realtimeSinceStartup;
    _remoteLast.clear();
    _largestRemoteStep = 0;
    _remoteTeleports = 0;
}

void GameApp::OnRoundEnded(const RoundEnded& e) {
    const int round = RoundNumber(e.round);
    Progress(fmt::format("round {} on {} ended at {:.2f} s: {}/{} qualified, {}", round, e.course, e.raceTime,
                         e.qualified, e.quota,
                         e.playerQualified ? "you qualified in " + PlaceText(e.place) : "you were eliminated"));
    _report.Write(_host->clock().realtimeSinceStartup, "round_ended",
                  {{"course", e.course},
                   {"round", round},
                   {"quota", e.quota},
                   {"qualified", e.qualified},
                   {"race_time", static_cast<double>(e.raceTime)},
                   {"player_qualified", e.playerQualified},
                   {"place", Place(e.place)},
                   {"stumbles", e.stumbles},
                   {"respawns", e.respawns},
                   {"first_finish", RaceTime(e.firstFinish)},
                   {"last_qualifier", RaceTime(e.lastQualifier)},
                   {"player_stumbles", e.playerStumbles},
                   {"player_respawns", e.playerRespawns}});
    if (!_options.server.empty()) {
        // What the round cost the connection, from its countdown to its end, and how smoothly
        // the others' characters moved here.
        const double seconds = _host->clock().realtimeSinceStartup - _roundStartedAt;
        _report.Write(_host->clock().realtimeSinceStartup, "round_network",
                      {{"round", round},
                       {"seconds", seconds},
                       {"bytes_sent", static_cast<double>(_traffic->sent - _trafficAtRoundStart.sent)},
                       {"bytes_received", static_cast<double>(_traffic->received - _trafficAtRoundStart.received)},
                       {"largest_remote_step", static_cast<double>(_largestRemoteStep)},
                       {"remote_teleports", _remoteTeleports}});
    }
    // The training course is no round of a run.
    if (!_trainingRound) ++_roundsEnded;
    _lastRoundQualified = e.playerQualified;
}

// The report and the progress lines follow what the game announces.
void GameApp::Subscribe() {
    _host->scenes().sceneLoaded.Add([this](const std::string& scene) { OnSceneLoaded(scene); });
    GameEvents& events = _host->System<GameEvents>();
    events.roundStarted.Add([this](const RoundStarted& e) { OnRoundStarted(e); });
    events.characterQualified.Add([this](const CharacterQualified& e) {
        _report.Write(_host->clock().realtimeSinceStartup, "character_qualified",
                      {{"course", e.course},
                       {"round", RoundNumber(e.round)},
                       {"place", e.place},
                       {"player", e.localPlayer},
                       {"runner", e.runner ? static_cast<int>(e.runner->GetInstanceID()) : 0}});
    });
    events.spectating.Add([this](const Spectating& e) {
        _report.Write(_host->clock().realtimeSinceStartup, "spectating",
                      {{"watching", e.runner ? static_cast<int>(e.runner->GetInstanceID()) : 0}, {"racing", e.racing}});
    });
    events.roundEnded.Add([this](const RoundEnded& e) { OnRoundEnded(e); });
    events.runEnded.Add([this](const RunEnded& e) {
        ++_runsEnded;
        Progress(fmt::format("run {} ended: {}, reward {}{}, coins {}", _runsEnded, PlaceText(e.place), e.reward,
                             e.doubled ? " (doubled)" : "", e.coins));
        _report.Write(_host->clock().realtimeSinceStartup, "run_ended",
                      {{"place", Place(e.place)}, {"reward", e.reward}, {"doubled", e.doubled}, {"coins", e.coins}});
        if (_options.runs > 0 && _runsEnded >= _options.runs) _goalReached = true;
    });
    events.placementShown.Add([this](const PlacementShown& e) {
        Progress(fmt::format("placement: {}, reward {}{}", PlaceText(e.place), e.reward,
                             e.doublingOffered ? ", doubling offered" : ""));
        _report.Write(_host->clock().realtimeSinceStartup, "placement_shown",
                      {{"place", Place(e.place)}, {"reward", e.reward}, {"doubling_offered", e.doublingOffered}});
    });
    events.skinBought.Add([this](const SkinBought& e) {
        Progress(fmt::format("skin {} bought for {} coins, {} left", e.index, e.price,
                             GameValuesManager::FormatNumber(e.coins)));
        _report.Write(_host->clock().realtimeSinceStartup, "skin_bought",
                      {{"index", e.index}, {"price", e.price}, {"coins", e.coins}});
    });
    events.purchaseGranted.Add([this](const PurchaseGranted& e) {
        Progress(fmt::format("purchase of {} granted {} coins", e.product, GameValuesManager::FormatNumber(e.coins)));
        _report.Write(_host->clock().realtimeSinceStartup, "purchase", {{"product", e.product}, {"coins", e.coins}});
    });
    Services::Current().advertising().advertOpened.Add([this](AdKind kind, const std::string& placement) {
        Progress(fmt::format("advert: {} ({})", AdKindName(kind), placement));
        _report.Write(_host->clock().realtimeSinceStartup, "advert_shown",
                      {{"kind", std::string(AdKindName(kind))}, {"placement", placement}});
    });
}

void GameApp::SubscribeNetwork() {
    NetworkClient& client = _host->System<NetworkClient>();
    GameEvents& events = _host->System<GameEvents>();
    events.roomJoined.Add([this, &client](const RoomJoined& e) {
        Progress(fmt::format("joined room {} as actor {}, master client {}", e.room, e.actor, e.master));
        std::vector<std::string> people;  // in joining order, this client among them
        if (const NetRoom* room = client.CurrentRoom())
            for (const NetPerson& p : room->people) people.push_back(p.nickName);
        _report.Write(_host->clock().realtimeSinceStartup, "room_joined",
                      {{"room", e.room}, {"actor", e.actor}, {"master", e.master}, {"people", people}});
    });
    events.playersText.Add([this](const std::string& text) {
        _report.Write(_host->clock().realtimeSinceStartup, "players_text", {{"text", text}});
    });
    client.playerEntered.Add([this](const NetPerson& person) {
        _report.Write(_host->clock().realtimeSinceStartup, "person_entered",
                      {{"actor", person.actor}, {"name", person.nickName}});
    });
    client.playerLeft.Add([this](const NetPerson& person) {
        _report.Write(_host->clock().realtimeSinceStartup, "person_left",
                      {{"actor", person.actor}, {"name", person.nickName}});
    });
    client.masterClientSwitched.Add([this, &client](const NetPerson& person) {
        const bool self = person.actor == client.LocalActorNumber();
        Progress(fmt::format("master client is now actor {}{}", person.actor, self ? " (this client)" : ""));
        _report.Write(_host->clock().realtimeSinceStartup, "master_switched",
                      {{"master", person.actor}, {"self", self}});
    });
    client.disconnected.Add(
        [this](DropReason cause) { Progress(fmt::format("disconnected: {}", DropReasonName(cause))); });
    client.roomEnded.Add([this](const std::string& text) {
        Progress("the room ended: " + text);
        _report.Write(_host->clock().realtimeSinceStartup, "room_ended", {{"text", text}});
    });
    SubscribeRejoin();
}

namespace {

// The view id of this client's own character, or null when it has none.
RunReport::Value LocalCharacter(Host& host) {
    for (Player* player : host.FindObjectsOfType<Player>())
        if (player->IsMinePlayer())
            if (auto* view = player->GetComponent<NetworkView>()) return view->viewID;
    return nullptr;
}

}  // namespace

void GameApp::SubscribeRejoin() {
    NetworkClient& client = _host->System<NetworkClient>();
    client.reconnecting.Add([this, &client] {
        Progress("connection lost: reconnecting");
        const NetRoom* room = client.CurrentRoom();
        _report.Write(_host->clock().realtimeSinceStartup, "connection_lost",
                      {{"room", room ? room->name : std::string()},
                       {"actor", client.LocalActorNumber()},
                       {"character", LocalCharacter(*_host)}});
    });
    client.rejoinedRoom.Add([this, &client] {
        const NetRoom* room = client.CurrentRoom();
        Progress(fmt::format("took the place back as actor {}", client.LocalActorNumber()));
        _report.Write(_host->clock().realtimeSinceStartup, "rejoined",
                      {{"room", room ? room->name : std::string()},
                       {"actor", client.LocalActorNumber()},
                       {"master", room ? room->masterClientId : 0},
                       {"character", LocalCharacter(*_host)}});
    });
    client.rejoinFailed.Add([this](const std::string& why) {
        Progress("the place in the room is gone: " + why);
        _report.Write(_host->clock().realtimeSinceStartup, "rejoin_failed", {{"why", why}});
    });
}

// Also decides two of the goals. With --rounds 1, a player who qualified in the first round passes
// the loading screen without ending the run, and the next scene ends it. One who was eliminated
// has to arrive in the lobby. A scene named by --until-scene counts at its first load, whatever
// the rounds say.
void GameApp::OnSceneLoaded(const std::string& scene) {
    _scene = scene;
    Progress("scene " + scene);
    _report.Write(_host->clock().realtimeSinceStartup, "scene_loaded", {{"scene", scene}});
    // --rounds: the way on from the last round is taken once its scene is here; an eliminated
    // master client passes through the next course on its way to the lobby.
    if (_options.rounds > 0 && _roundsEnded >= _options.rounds &&
        (scene == SceneNames::Lobby || (_lastRoundQualified && scene != SceneNames::LoadingScreen)))
        _goalReached = true;
    // No quarter of a bar is -1, so the first reading in the new scene is printed even when it
    // equals the last one of the old scene.
    _barQuarter = -1;
    // Null in scenes without a LoadingManager; VisibleLoadingBar then looks at the loading screen
    // instead.
    _boot = Component::FindObjectOfType<LoadingManager>();
    if (!_connectionIcon) _connectionIcon = Component::FindObjectOfType<NoInternetIcon>();
    if (!_options.untilScene.empty() && scene == _options.untilScene) _goalReached = true;
}

void GameApp::WatchRemoteCharacters() {
    constexpr float kTeleport = 3;  // farther than anyone runs in a frame
    std::unordered_map<const CharacterMovement*, Vec3> seen;
    for (CharacterMovement* c : _host->FindObjectsOfType<CharacterMovement>()) {
        if (c->IsLocallyControlled()) continue;
        const Vec3 at = c->transform().position();
        if (auto it = _remoteLast.find(c); it != _remoteLast.end()) {
            const float step = (at - it->second).Magnitude();
            if (step > kTeleport) ++_remoteTeleports;
            else _largestRemoteStep = std::max(_largestRemoteStep, step);
        }
        seen.emplace(c, at);
    }
    // Replacing the whole map drops characters that are gone. The old pointers serve only as keys
    // and are not followed. A newcomer has no earlier position, so its first frame adds no step.
    _remoteLast = std::move(seen);
}

// Waits until a sixtieth of a second after the last frame, then returns the time that really
// passed. Called 5 ms after the last frame, it sleeps about 11.7 ms and returns about 0.0167;
// called 250 ms after, it doesn't sleep and returns 0.1.
float GameApp::PaceFrame() {
    using Wall = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Wall::duration>(std::chrono::duration<double>(kFrameSeconds));
    const auto now = Wall::now();
    // An unset time marks the first paced frame. It is treated as if a frame had just passed, so
    // it neither sleeps nor counts the time since the clock's own start.
    if (_lastFrameAt == Wall::time_point{}) _lastFrameAt = now - frame;
    if (now < _lastFrameAt + frame) std::this_thread::sleep_until(_lastFrameAt + frame);
    // Read again because a sleep can run over; the extra time then goes into dt and isn't lost.
    const auto at = Wall::now();
    // Game time follows the wall clock, so every client's clock runs at one speed; a long stall
    // counts as a few frames' time, as a window's frame does.
    const float dt = std::min(std::chrono::duration<float>(at - _lastFrameAt).count(), kLongestOnlineFrame);
    // Taken from the actual time, not the planned one, so a late frame isn't followed by a burst
    // of short ones to catch up.
    _lastFrameAt = at;
    return dt;
}

// Called every frame, but writes only when the indicator changes. While there is no icon or
// indicator, the last known state is kept.
void GameApp::WatchConnectionIndicator() {
    GameObject* indicator = _connectionIcon ? _connectionIcon->Indicator() : nullptr;
    if (!indicator) return;
    const bool shown = indicator->activeInHierarchy();
    if (_indicatorShown == shown) return;
    _indicatorShown = shown;
    Progress(shown ? "no-connection indicator shown" : "no-connection indicator hidden");
    _report.Write(_host->clock().realtimeSinceStartup, "no_connection_indicator", {{"shown", shown}});
}

// Runs after host.Frame, so the positions and the bar are those the frame ended with.
void GameApp::AfterFrame() {
    if (!_options.server.empty()) {
        WatchRemoteCharacters();
        WatchConnectionIndicator();
    }
    // Tested here so that an untraced run doesn't search for the characters every frame.
    if (!_options.traceFile.empty())
        _trace.Sample(_host->clock().realtimeSinceStartup, _scene, _host->FindObjectsOfType<CharacterMovement>());
    if (Slider* bar = VisibleLoadingBar(_boot.Get())) {
        float span = bar->maxValue - bar->minValue;
        // A bar from 0 to 1 standing at 0.6 gives floor(2.4) = 2, printed as 50%; a full bar gives
        // 4, or 100%. An empty range counts as quarter 0, which avoids a division by zero.
        int quarter = span > 0 ? static_cast<int>(std::floor(4 * (bar->value() - bar->minValue) / span)) : 0;
        if (quarter != _barQuarter) {
            _barQuarter = quarter;
            Progress(fmt::format("loading {:3d}%", quarter * 25));
        }
    }
}

int GameApp::Run() {
    int exitCode = Failure;
    Run([&exitCode](int code) { exitCode = code; });
    return exitCode;
}

void GameApp::Run(std::function<void(int)> finished) {
    if (auto failed = Start()) return finished(*failed);
    // Headless frames run as fast as the platform lets them; in a window the view paces them.
    FrameDriver::Run(
        [this, finished = std::move(finished)] {
            const std::optional<int> done = Step();
            if (done) finished(*done);
            return !done;
        },
        _view ? FrameDriver::Pace::Display : FrameDriver::Pace::AsFastAsPossible);
}

std::optional<int> GameApp::Start() {
    if (auto prepared = Prepare(); !prepared) {
        std::fprintf(stderr, "tumblerun: %s\n", prepared.ErrorMessage().c_str());
        return prepared.ErrorCode() != 0 ? prepared.ErrorCode() : Failure;
    }
    Host::Scope scope(*_host);
    if (auto started = _host->LoadSceneNow(SceneNames::LoadingScreen); !started) {
        std::fprintf(stderr, "tumblerun: %s\n", started.ErrorMessage().c_str());
        return BadContent;
    }
    return std::nullopt;
}

std::optional<int> GameApp::Step() {
    Host& host = *_host;
    Host::Scope scope(host);
    if (_goalReached || host.quitRequested()) return Finish();
    // Headless, game time is the frame clock: it runs on while a menu holds the time scale at 0.
    if (host.clock().realtimeSinceStartup >= _options.maxGameSeconds) {
        std::fprintf(stderr, "tumblerun: reached --max-game-seconds %g before the goal\n", _options.maxGameSeconds);
        return TimeLimit;
    }
    // In a window the frame lasts what the wall clock says.
    // Headless, frames keep to the wall clock while the game waits on the server or plays in a
    // room: a lobby racing ahead of the network gave up on connections and joins before a slow
    // or lossy link could answer. Connected but idle (a training replayed before going online),
    // nothing waits on the network, so the frames run free.
    const NetworkClient::State net = host.System<NetworkClient>().state();
    const bool paced = !_view && net != NetworkClient::State::Disconnected &&
                       net != NetworkClient::State::ConnectedToMaster;
    if (!paced) _lastFrameAt = {};
    if (_view && !_view->FrameDue()) return std::nullopt;
    const float dt = _view ? _view->BeginFrame() : paced ? PaceFrame() : kFrameSeconds;
    if (_autopilot) _autopilot->BeforeFrame();
    host.Frame(dt);
    AfterFrame();
    if (_view) _view->EndFrame();
    if (std::string failed = WriteError(); !failed.empty()) {
        std::fprintf(stderr, "tumblerun: %s\n", failed.c_str());
        return Failure;
    }
    return std::nullopt;
}

int GameApp::Finish() {
    Host& host = *_host;
    // A report that cannot be completed is a failed run, however the game went.
    if (!_report.Close()) {
        std::fprintf(stderr, "tumblerun: %s\n", _report.Error().c_str());
        return Failure;
    }
    if (!_trace.Close()) {
        std::fprintf(stderr, "tumblerun: %s\n", _trace.Error().c_str());
        return Failure;
    }
    if (!host.System<AudioSystem>().FinishRecording()) {
        std::fprintf(stderr, "tumblerun: can't write --audio-out %s\n", _options.audioOut.c_str());
        return Failure;
    }
    return Success;
}
