#pragma once

class ComponentTypes;

// Makes the engine's own component types (physics, user interface, input, animation, cameras,
// network views, renderers and sound) known to the content loader by name.
void RegisterEngineComponents(ComponentTypes& types);
