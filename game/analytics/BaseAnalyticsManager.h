#pragma once

#include "engine/Engine.h"
#include "game/analytics/IAnalyticsEvents.h"

// A scene component that reports the game's events to one analytics service. The fan-out's list
// names back-ends of this type.
class BaseAnalyticsManager : public Component, public IAnalyticsEvents {};
