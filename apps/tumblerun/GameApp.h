#pragma once

#include <memory>
#include <optional>
#include <string>

#include "AppOptions.h"
#include "AppView.h"
#include "engine/core/Ref.h"
#include "engine/storage/DataFolderLock.h"
#include "RunReport.h"

class LoadingManager;
class Host;
class Autopilot;

// One run of the game: sets up the data folder, the content and the host, then drives frames
// until the app quits or the command line's goal is met. Returns the process's exit code.
class GameApp {
public:
    // Without a view factory the app runs headless only.
    explicit GameApp(AppOptions options, AppViewFactory viewFactory = nullptr);
    ~GameApp();
    int Run();

    // Documented in --help and the README: scripts tell the cases apart by them.
    enum ExitCode { Success = 0, Failure = 1, BadContent = 2, BadFlags = 2, TimeLimit = 3, DataFolderInUse = 4 };

private:
    bool Prepare(std::string& error);
    void Subscribe();
    void OnSceneLoaded(const std::string& scene);
    void AfterFrame();
    // The first write that failed (report, log or progress output), or empty.
    std::string WriteError() const;
    void Progress(const std::string& line) const;

    AppOptions _options;
    ExitCode _prepareFailure = Failure;  // what a failed Prepare exits with
    std::optional<DataFolderLock> _folderLock;  // held until the host and its store are gone
    std::unique_ptr<Host> _host;
    std::unique_ptr<Autopilot> _autopilot;
    AppViewFactory _viewFactory;
    std::unique_ptr<AppView> _view;
    RunReport _report;

    bool _goalReached = false;
    int _runsEnded = 0;
    int _roundsEnded = 0;
    int _barQuarter = -1;         // last quarter of a loading bar shown on the progress output
    Ref<LoadingManager> _boot;    // the boot controller while it lives
};
