#pragma once

#include "engine/Engine.h"

// Lets a scene button ask for an interstitial.
class AdButton : public Component {
public:
    void ShowAd();

    static void Fields(FieldSet<AdButton>& f) { f.Method("ShowAd", &AdButton::ShowAd); }
};
