/*
 * Plays the anonymous sign-in against a scripted local cloud, frame by frame, and judges it by log
 * lines, by the events that reached the "cloud" sink and by the loading bar's maxValue. Start
 * begins a new process on the same data folder, optionally with a failure to play, so one test can
 * cover two runs. The later tests build on the signed-in user: the menu button, typed values in
 * the user's record, and singletons requested from several threads. Waits are loops with a frame
 * limit, so a missing answer fails a test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AnalyticsFixture.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/analytics/Managers/FirebaseManager.h"
#include "game/analytics/Managers/FirebasePrefs.h"
#include "game/analytics/Managers/MenuManager.h"
#include "game/flow/LoadingManager.h"

namespace {

using Strings = std::vector<std::string>;
using Failure = LocalCloudPlatform::Failure;

class SignIn : public AnalyticsFixture {
protected:
    // Gives the rest of the first log line that starts with the prefix, or an empty string when
    // none does. With "Successfully signed in: ", the line "Successfully signed in: abc" yields
    // "abc"; a line with the prefix further in is not matched.
    std::string LoggedAfter(const std::string& prefix) {
        for (const LogLine& line : host->log().lines())
            if (line.text.rfind(prefix, 0) == 0) return line.text.substr(prefix.size());
        return "";
    }
    // Runs frames until the task has its answer, bounded.
    template <typename T>
    void Until(const CloudTask<T>& task) {
        // At most ten frames are run, and none if the task is already complete. ASSERT_TRUE needs
        // a function returning void, so callers read the result from their own task.
        for (int i = 0; i < 10 && !task.IsCompleted(); ++i) host->Frame(1.0f / 60);
        ASSERT_TRUE(task.IsCompleted());
    }
};

TEST_F(SignIn, FirstRunSignsInOnceAndTheNextRunFindsTheSameUser) {
    UntilSignedIn();
    // Read before the second Start, because the new process comes with a new log.
    const std::string id = LoggedAfter("Successfully signed in: ");
    EXPECT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(host->log().Count("Successfully signed in: "), 1);
    EXPECT_EQ(host->log().Count("AppOpen event"), 1);
    // A further second of frames would expose a sign-in that repeats itself.
    host->Run(1.0f);
    EXPECT_EQ(host->log().Count("Successfully signed in: "), 1);

    Start();  // a new process on the same data folder
    UntilSignedIn();
    EXPECT_EQ(LoggedAfter("User already signed in: "), id);
    EXPECT_FALSE(host->log().Contains("Successfully signed in: "));
    // The sink lies in the data folder's history, not in the log: it still holds the first run's
    // event, so one event from each of two runs makes two.
    auto cloud = Lines("cloud");
    ASSERT_EQ(cloud.size(), 2u);  // one app-open report a run
    for (const auto& line : cloud) {
        EXPECT_EQ(line["event"], "app_open");
        EXPECT_EQ(line["parameters"]["version"], Application::version());
        EXPECT_EQ(line["parameters"]["platform"], Application::platform());
    }
}

TEST_F(SignIn, TheSignInReleasesTheBootBarAndASequenceEndingAfterTheBootControllerStillReportsAppOpen) {
    auto& boot = host->CreateGameObject("LoadingManager").AddComponent<LoadingManager>();
    host->Frames(3);  // the dependency check has answered: the bar may run on
    EXPECT_EQ(boot.maxValue, 100);
    // The controller goes as soon as the bar is released, so whatever the sign-in announces
    // afterwards finds no receiver.
    host->Destroy(boot.gameObject());
    host->Frames(1);
    EXPECT_EQ(host->log().Count("Loaded saves in "), 1);  // the later notices had no one to reach

    Start();
    auto& gone = host->CreateGameObject("LoadingManager").AddComponent<LoadingManager>();
    // Here the controller is destroyed before a single frame has run, so the whole sequence has to
    // finish without it. The two app_open events below are one from each run.
    host->Destroy(gone.gameObject());
    UntilSignedIn();
    EXPECT_TRUE(host->log().Contains("User already signed in: "));
    EXPECT_EQ(Events("cloud"), (Strings{"app_open", "app_open"}));
}

TEST_F(SignIn, AFailedSignInStillLetsTheGameStartButSendsNoAppOpen) {
    // Only the sign-in fails; the bar still gets its release to 100, while the app-open report,
    // which depends on a user, is left out.
    Start(Failure::SignIn);
    auto& boot = host->CreateGameObject("LoadingManager").AddComponent<LoadingManager>();
    host->Frames(10);
    EXPECT_EQ(boot.maxValue, 100);
    EXPECT_TRUE(host->log().Contains("Anonymous sign-in failed: "));
    EXPECT_FALSE(host->log().Contains("AppOpen event"));
    EXPECT_TRUE(Lines("cloud").empty());
}

TEST_F(SignIn, NoAnswerFromTheCloudLeavesTheBarToItsCountDown) {
    Start(Failure::NoAnswer);
    auto& boot = host->CreateGameObject("LoadingManager").AddComponent<LoadingManager>();
    host->Frames(10);
    // 30 is the limit the bar keeps while no answer has come; the tests above see it raised to 100
    // once one arrives.
    EXPECT_EQ(boot.maxValue, 30);
    EXPECT_FALSE(fireBase->FireBaseOperational());
}

TEST_F(SignIn, TheMenuButtonSignsInThenOut) {
    GameObject& button = host->CreateGameObject("AuthButton");
    Text& label = button.AddComponent<Text>();
    auto& menu = host->CreateGameObject("Menu").AddComponent<Managers::MenuManager>();
    menu.AuthButton = &button;
    UntilSignedIn();
    // The start-up sign-in has finished by now, yet the label has not changed: it reacts to the
    // button, not to the background sequence.
    EXPECT_EQ(label.text, "Sign In");

    menu.HandleAuth();  // the first tap after a start always signs in
    // Waits for the label to change, for at most ten frames, since the answer comes some frames
    // after the tap.
    for (int i = 0; i < 10 && label.text == "Sign In"; ++i) host->Frame(1.0f / 60);
    EXPECT_EQ(label.text, "Hello, $");  // an anonymous account has no display name
    // The dollar signs are literal text. With an empty name and the id "abc" the line ends in "$
    // ($abc)", and the id must be the one from the start-up sign-in.
    EXPECT_TRUE(
        host->log().Contains("User signed in successfully: $ ($" + LoggedAfter("Successfully signed in: ") + ")"));
    // Signing out needs no frames: label and user are checked right after the call. The text is
    // now "Sign in" with a small i, unlike the first "Sign In", and the comparison is
    // case-sensitive.
    menu.HandleAuth();
    EXPECT_EQ(label.text, "Sign in");
    EXPECT_FALSE(FireBaseManager::User());
}

TEST_F(SignIn, AFailedSignInFromTheMenuLogsItAndKeepsTheButtonText) {
    Start(Failure::SignIn);
    GameObject& button = host->CreateGameObject("AuthButton");
    Text& label = button.AddComponent<Text>();
    auto& menu = host->CreateGameObject("Menu").AddComponent<Managers::MenuManager>();
    menu.AuthButton = &button;
    host->Frames(2);
    menu.HandleAuth();
    host->Frames(5);
    EXPECT_TRUE(host->log().Contains("Auth failed"));
    EXPECT_EQ(label.text, "Sign In");
}

TEST_F(SignIn, UserRecordValuesAreTypedAndANeverWrittenKeyReadsAsTheDefaultSilently) {
    Managers::FirebasePrefs& prefs = *Managers::FirebasePrefs::Instance();
    Managers::FirebaseManager& manager = *Managers::FirebaseManager::Instance();
    EXPECT_EQ(manager.gameObject().name, "FirebaseManager (singleton)");
    // Both sign-in sequences (the scene's and the singleton's) run to their end.
    for (int i = 0; i < 20 && host->log().Count("AppOpen event") < 2; ++i) host->Frame(1.0f / 60);
    ASSERT_TRUE(manager.User());

    // The line count is kept so that the read of a missing key can be shown to log nothing at all.
    const size_t linesBefore = host->log().lines().size();
    auto missing = prefs.GetAsync<int>("coins");
    Until(missing);
    EXPECT_FALSE(missing.IsFaulted());
    EXPECT_EQ(missing.Result(), 0);
    EXPECT_EQ(host->log().lines().size(), linesBefore);

    // Each write is awaited before the next step, so the reads below cannot overtake it.
    auto written = prefs.SetAsync("coins", 300);
    Until(written);
    auto name = prefs.SetAsync("name", std::string("Ann"));
    Until(name);
    auto coins = prefs.GetAsync<int>("coins");
    Until(coins);
    EXPECT_EQ(coins.Result(), 300);
    EXPECT_EQ(manager.UserRef().path(), "users/" + manager.User()->userId);

    // The key holds a string, so asking for an int faults the task and logs both types instead of
    // returning a default.
    auto wrong = prefs.GetAsync<int>("name");
    Until(wrong);
    EXPECT_TRUE(wrong.IsFaulted());
    EXPECT_TRUE(host->log().Contains("Failed to cast name, got type: string, requested type: int"));

    // A stored null also reads as the default, but with a log line; the never-written key above
    // gave its default in silence.
    auto null = prefs.SetAsync("nothing", CloudValue());
    Until(null);
    auto nothing = prefs.GetAsync<std::string>("nothing");
    Until(nothing);
    EXPECT_EQ(nothing.Result(), "");
    EXPECT_TRUE(host->log().Contains("Property nothing is null"));
}

TEST_F(SignIn, TheSingletonIsMadeOnceWhenSeveralThreadsAskAtOnce) {
    Host& shared = *host;
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates under them.
    std::vector<Managers::FirebasePrefs*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&shared, &seen, i] {
            // Every thread makes the shared host current for itself before it asks for the
            // singleton.
            Host::Scope current(shared);
            seen[i] = Managers::FirebasePrefs::Instance();
        });
    // All threads must be joined before their results are read.
    for (auto& t : threads) t.join();
    for (auto* prefs : seen) EXPECT_EQ(prefs, seen[0]);
    // Equal pointers alone would not reveal a second object made along the way, so the host's
    // objects are counted by name too. Empty slots in the list are skipped.
    int made = 0;
    for (const auto& object : host->objects())
        if (object && object->name == "FirebasePrefs (singleton)") ++made;
    EXPECT_EQ(made, 1);
}

}  // namespace
