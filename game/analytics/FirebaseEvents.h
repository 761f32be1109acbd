#pragma once

// Cloud analytics reports sent outside the fan-out.
class FirebaseEvents {
public:
    // The cloud analytics service's app-open report, with the app's version and platform. It goes
    // out whether or not the cloud back-end is operational.
    static void AppOpen();
};
