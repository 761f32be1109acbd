#pragma once

#include "engine/core/Event.h"
#include "engine/core/HostSystem.h"

class Button;
class Host;

// What the interface did, for whoever listens (the game's sounds): one set per host.
class UiEvents final : public HostSystem {
public:
    // It only passes events on, so its place in the frame does not matter.
    static constexpr SystemOrder kOrder = SystemOrder::Game;

    explicit UiEvents(Host& /*host*/) {}

    // An interactable button was clicked, before its onClick runs.
    Event<const Button&> buttonClicked;
};
