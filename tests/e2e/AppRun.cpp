/*
 * Starts the app, waits for it to end and gathers its exit code, printed text and report into one
 * AppRun. The output goes through a file instead of a pipe, so the child can't stall on a full
 * pipe while the parent waits. Events and ScenesLoaded then filter the report in the order it was
 * written. TempFolder gives a test a place for such files and clears it away afterwards.
 */
#include "AppRun.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

AppRun AppRun::Start(const std::vector<std::string>& arguments, const fs::path& reportFile,
                     const std::vector<std::string>& environment) {
    AppRun run;
    // Without a report file of its own the run writes none, unless the arguments ask for one.
    static int unnamed = 0;
    // The process id and a counter keep unnamed outputs apart, both between test processes and
    // between calls.
    fs::path outputFile = reportFile.empty()
                              ? fs::temp_directory_path() /
                                    ("tumblerun-output-" + std::to_string(getpid()) + "-" + std::to_string(++unnamed))
                              : fs::path(reportFile).concat(".out");
    std::vector<std::string> args{TUMBLERUN_APP};
    args.insert(args.end(), arguments.begin(), arguments.end());
    if (!reportFile.empty()) {
        args.push_back("--report");
        args.push_back(reportFile.string());
    }
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The caller's entries go first, so a search from the front meets them before an inherited
    // variable of the same name.
    std::vector<std::string> variables = environment;
    for (char** e = environ; *e; ++e) variables.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open above, because it copies what descriptor 1 is at that moment.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal gives 128 plus its number, as shells do: signal 11 becomes
        // 139. If the spawn fails, exitCode keeps its -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);

    std::ifstream out(outputFile);
    std::stringstream text;
    text << out.rdbuf();
    run.output = text.str();
    if (reportFile.empty()) {
        std::error_code ec;
        fs::remove(outputFile, ec);
        return run;
    }
    std::ifstream lines(reportFile);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) run.report.push_back(nlohmann::json::parse(line));
    return run;
}

std::vector<std::string> AppRun::Events() const {
    std::vector<std::string> events;
    for (auto& e : report) events.push_back(e.at("event").get<std::string>());
    return events;
}

std::vector<std::string> AppRun::ScenesLoaded() const {
    std::vector<std::string> scenes;
    for (auto& e : report)
        if (e.at("event") == "scene_loaded") scenes.push_back(e.at("scene").get<std::string>());
    return scenes;
}

TempFolder::TempFolder(const std::string& name) {
    std::random_device random;
    _path = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    fs::create_directories(_path);
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure without throwing, as a destructor must not let
    // an exception out.
    std::error_code ec;
    fs::remove_all(_path, ec);
}
