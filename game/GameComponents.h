#pragma once

// Makes the game's component types (and the engine's) known to the content loader by name.
// Safe to call more than once.
void RegisterGameComponents();
