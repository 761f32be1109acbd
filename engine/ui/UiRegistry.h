#pragma once

#include <vector>

#include "engine/core/HostSystem.h"

class Canvas;
class Host;
class Selectable;

// The canvases and controls there are, so the view is told rather than searching the scene each
// frame. Each joins when it wakes and leaves when it is destroyed, as a scene search would find it
// whether enabled or not; the view leaves out those on inactive objects. Lists keep the order they
// woke in.
class UiRegistry final : public HostSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Renderers;
    explicit UiRegistry(Host&) {}

    const std::vector<Canvas*>& canvases() const { return _canvases; }
    const std::vector<Selectable*>& selectables() const { return _selectables; }

    void Add(Canvas& canvas) { _canvases.push_back(&canvas); }
    void Remove(Canvas& canvas);
    void Add(Selectable& control) { _selectables.push_back(&control); }
    void Remove(Selectable& control);

private:
    std::vector<Canvas*> _canvases;
    std::vector<Selectable*> _selectables;
};
