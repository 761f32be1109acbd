#pragma once

#include <string>

#include "engine/Engine.h"

// Opens a web link bound to a button in the scene.
class LinkButton : public Component {
public:
    void Link(std::string link);

    static void Fields(FieldSet<LinkButton>& f) { f.Method("Link", &LinkButton::Link); }
};
