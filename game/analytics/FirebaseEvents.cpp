/*
 * Sends the app-open report straight to the cloud service, after writing a log line;
 * FireBaseManager::SignInSequence calls it once a user is known.
 */
#include "game/analytics/FirebaseEvents.h"

#include "engine/Engine.h"
#include "engine/services/Services.h"

void FirebaseEvents::AppOpen() {
    Debug::Log("AppOpen event");
    Services::Current().cloud().LogEvent(CloudPlatform::AppOpenEvent,
                                         TextParameters{{"version", Application::version()},
                                                        {"platform", Application::platform()}});
}
