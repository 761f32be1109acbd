#pragma once

// ENet's process-wide set-up, done once on first use and undone at exit. Every ENet transport
// calls Use() before touching the library.
class EnetLibrary {
public:
    // False (with a message on standard error) when the library cannot start.
    static bool Use();
};
