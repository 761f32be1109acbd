#pragma once

#include "engine/Engine.h"

namespace UI::Popups {

// A popup: set up once by the popup manager, then shown and closed.
class Popup_Base : public Component {
public:
    virtual void Init() = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
};

}  // namespace UI::Popups
