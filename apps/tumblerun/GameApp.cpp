#include "GameApp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fmt/core.h>

#include "Autopilot.h"
#include "engine/Engine.h"
#include "engine/content/Content.h"
#include "engine/content/ContentLoader.h"
#include "engine/services/Services.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/PrefsSystem.h"
#include "engine/ui/Slider.h"
#include "game/GameComponents.h"
#include "game/economy/CurrencyBank.h"
#include "game/flow/GameSceneLoadingManager.h"
#include "game/flow/GameValuesManager.h"
#include "game/flow/LoadingManager.h"
#include "game/flow/SceneNames.h"
#include "game/round/GameManager.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "tumblerun").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "tumblerun").string();
    return "tumblerun-data";
}

// The bar the player is watching: the boot bar first, then the loading screen's.
Slider* VisibleLoadingBar(LoadingManager* boot) {
    if (boot && boot->loadingSlider) return boot->loadingSlider.Get();
    if (auto* loading = GameSceneLoadingManager::Instance.Get();
        loading && loading->loadingScreen && loading->loadingScreen->activeInHierarchy())
        return loading->loadingSlider.Get();
    return nullptr;
}

}  // namespace

GameApp::GameApp(AppOptions options, AppViewFactory viewFactory)
    : _options(std::move(options)), _viewFactory(std::move(viewFactory)) {}
GameApp::~GameApp() = default;

void GameApp::Progress(const std::string& line) const {
    if (_options.quiet) return;
    double t = _host ? _host->clock().realtimeSinceStartup : 0;
    std::printf("[%8.2f s] %s\n", t, line.c_str());
    std::fflush(stdout);
}

bool GameApp::Prepare(std::string& error) {
    if (!_options.headless && !_viewFactory) {
        error = "this program has no window view: run with --headless";
        return false;
    }
    std::string dataDir = _options.dataDir.empty() ? DefaultDataDir() : _options.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        error = fmt::format("can't create the data folder {}: {}", dataDir, ec.message());
        return false;
    }
    bool inUse = false;
    auto lock = DataFolderLock::Acquire(dataDir, inUse);
    if (!lock) {
        if (inUse) _prepareFailure = DataFolderInUse;
        error = lock.ErrorMessage();
        return false;
    }
    _folderLock.emplace(std::move(lock.Value()));

    RegisterGameComponents();
    std::vector<fs::path> roots{ContentCatalogue::BuiltInFolder()};
    if (!_options.contentDir.empty()) roots.emplace_back(_options.contentDir);
    auto content = ContentLoader::Load(roots);
    if (!content) {
        error = "content error: " + content.ErrorMessage();
        return false;
    }
    if (!content.Value()->qualityLevels()) {
        error = fmt::format("content error: no quality.json in {}", roots.front().generic_string());
        return false;
    }

    _host = std::make_unique<Host>(Host::Settings{.seed = _options.seed, .captureLog = false, .logToStderr = false});
    Host::Scope scope(*_host);
    std::string logFile = _options.logFile.empty() ? (fs::path(dataDir) / "log.txt").string() : _options.logFile;
    if (!_host->log().OpenFile(logFile)) {
        error = "can't write the log file " + logFile;
        return false;
    }
    if (!_options.quiet)
        _host->log().AddListener([](const LogLine& line) {
            if (line.level == LogLevel::Error) std::fprintf(stderr, "error: %s\n", line.text.c_str());
        });
    if (auto store = _host->System<PrefsSystem>().UseFile(fs::path(dataDir) / "prefs.sqlite"); !store) {
        error = "can't open the saved data: " + store.ErrorMessage();
        return false;
    }
    // What the store had to do about damaged saved data is for the player to see, not only the log.
    KeyValueStore& store = _host->System<PrefsSystem>().store();
    for (const std::string& warning : store.Warnings()) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    store.warned.Add([](const std::string& warning) { std::fprintf(stderr, "warning: %s\n", warning.c_str()); });
    if (!_options.reportFile.empty() && !_report.Open(_options.reportFile, error)) return false;

    content.Value()->InstallInto(*_host);
    _host->log().Write(LogLevel::Info, "Built-in content: " + roots.front().generic_string(), 0);
    if (!_options.headless) Services::Current().links().SetDesktopOpener(LinkHandler::FindDesktopOpener());
    // In a window the autopilot is watched: it gives each screen a moment before it clicks on.
    if (_options.autoplay) _autopilot = std::make_unique<Autopilot>(*_host, _options.mode, _options.headless ? 0.0 : 2.5);
    _host->scenes().sceneLoaded.Add([this](const std::string& scene) { OnSceneLoaded(scene); });
    if (!_options.headless && !(_view = _viewFactory(*_host, _options, error))) return false;
    return true;
}

void GameApp::OnSceneLoaded(const std::string& scene) {
    // A play request in the lobby's first frame loads the next course at that frame's end,
    // after the reward was paid: the run ended before that load.
    if (_runEndFrames > 0) {
        _runEndFrames = 0;
        ReportRunEnded();
    }
    Progress("scene " + scene);
    _report.Write(_host->clock().realtimeSinceStartup, "scene_loaded", {{"scene", scene}});
    _barQuarter = -1;
    _round = Component::FindObjectOfType<GameManager>();
    _boot = Component::FindObjectOfType<LoadingManager>();
    if (scene == SceneNames::Lobby) {
        if (_inRun) {
            _inRun = false;
            // The game values pay the reward on the lobby's first frame; read it before that.
            auto* values = GameValuesManager::Instance.Get();
            _runPlace = values ? values->place : 0;
            _runReward = values ? values->reward : 0;
            _runDoubled = values && values->place >= 1 && values->place <= static_cast<int>(values->rewards.size()) &&
                          _runReward > values->rewards[static_cast<size_t>(values->place - 1)];
            // The lobby's first frame pays the reward; report the run after it.
            _runEndFrames = 2;
        }
    } else if (scene != SceneNames::LoadingScreen && scene != SceneNames::Training) {
        _inRun = true;
    }
    if (!_options.untilScene.empty() && scene == _options.untilScene) _goalReached = true;
}

// Reports a round as it starts and ends, from the course's round controller.
void GameApp::WatchRound() {
    GameManager* round = _round.Get();
    std::string state = round ? round->gameState : std::string();
    if (state == _roundState) return;
    _roundState = state;
    if (!round) return;
    auto* values = GameValuesManager::Instance.Get();
    const int index = values ? values->round : 0;
    const std::string& course = _host->scenes().activeSceneName();
    const double t = _host->clock().realtimeSinceStartup;
    if (state == round->GameCountdown) {
        Progress(fmt::format("round {} on {}: {} runners, {} qualify", index + 1, course,
                             round->GetMaxQualified(), round->maxQualified[static_cast<size_t>(std::clamp(index, 0, 3))]));
        _report.Write(t, "round_started", {{"course", course}, {"round", index}});
    } else if (state == round->GameEnd) {
        const int quota = round->maxQualified[static_cast<size_t>(std::clamp(index, 0, 3))];
        const bool qualified = values && values->isQualified;
        const int place = qualified ? values->place : 0;
        Progress(fmt::format("round {} on {} ended at {:.2f} s: {}/{} qualified, {}", index + 1, course,
                             round->elapsedTime, round->qualified, quota,
                             qualified ? fmt::format("you qualified in place {}", place) : "you were eliminated"));
        _report.Write(t, "round_ended",
                      {{"course", course}, {"round", index}, {"quota", quota}, {"qualified", round->qualified},
                       {"race_time", static_cast<double>(round->elapsedTime)}, {"player_qualified", qualified},
                       {"place", place}});
    }
}

void GameApp::AfterFrame() {
    WatchRound();
    if (Slider* bar = VisibleLoadingBar(_boot.Get())) {
        float span = bar->maxValue - bar->minValue;
        int quarter = span > 0 ? static_cast<int>(std::floor(4 * (bar->value() - bar->minValue) / span)) : 0;
        if (quarter != _barQuarter) {
            _barQuarter = quarter;
            Progress(fmt::format("loading {:3d}%", quarter * 25));
        }
    }
    if (_runEndFrames > 0 && --_runEndFrames == 0) ReportRunEnded();
}

void GameApp::ReportRunEnded() {
    ++_runsEnded;
    double coins = CurrencyBank::Instance ? CurrencyBank::Instance->coins : 0;
    Progress(fmt::format("run {} ended: place {}, reward {}{}, coins {}", _runsEnded,
                         _runPlace ? std::to_string(_runPlace) : "none", GameValuesManager::FormatNumber(_runReward),
                         _runDoubled ? " (doubled)" : "", GameValuesManager::FormatNumber(coins)));
    _report.Write(_host->clock().realtimeSinceStartup, "run_ended",
                  {{"place", _runPlace}, {"reward", _runReward}, {"doubled", _runDoubled}, {"coins", coins}});
    if (_options.runs > 0 && _runsEnded >= _options.runs) _goalReached = true;
}

int GameApp::Run() {
    std::string error;
    if (!Prepare(error)) {
        std::fprintf(stderr, "tumblerun: %s\n", error.c_str());
        return error.rfind("content error", 0) == 0 ? BadContent : _prepareFailure;
    }
    Host& host = *_host;
    Host::Scope scope(host);
    if (auto started = host.LoadSceneNow(SceneNames::LoadingScreen); !started) {
        std::fprintf(stderr, "tumblerun: %s\n", started.ErrorMessage().c_str());
        return BadContent;
    }
    while (!_goalReached && !host.quitRequested()) {
        // Headless, game time is the frame clock: it runs on while a menu holds the time scale at 0.
        if (host.clock().realtimeSinceStartup >= _options.maxGameSeconds) {
            std::fprintf(stderr, "tumblerun: reached --max-game-seconds %g before the goal\n", _options.maxGameSeconds);
            return TimeLimit;
        }
        // In a window the frame lasts what the wall clock says.
        const float dt = _view ? _view->BeginFrame() : kFrameSeconds;
        if (_autopilot) _autopilot->BeforeFrame();
        host.Frame(dt);
        AfterFrame();
        if (_view) _view->EndFrame();
    }
    return Success;
}
