#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

union SDL_Event;
struct SDL_Window;

// The game's window with its OpenGL 3.3 core context (SDL2 + GLEW). One per process: SDL's video
// system is started with the first window and stopped with it.
class Window {
public:
    struct Settings {
        int width = 1280;
        int height = 720;
        bool fullscreen = false;  // the desktop's resolution, no mode change
        bool vsync = true;
        bool resizable = true;
        bool hidden = false;  // benchmarks draw off screen
        std::string title = "Tumblerun";
    };

    // A clear message when there is no display or no OpenGL 3.3.
    static Result<std::unique_ptr<Window>> Open(const Settings& settings);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Every pending event, in order; the close button arrives as SDL_QUIT.
    void PollEvents(const std::function<void(const SDL_Event&)>& handle);
    // The drawable size in pixels (what the frame is drawn at).
    int width() const;
    int height() const;
    void SetVsync(bool on);
    bool vsync() const { return _vsync; }
    void Present();
    // The last drawn frame, top row first, RGB.
    std::vector<uint8_t> ReadPixels() const;

    SDL_Window* sdl() const { return _window; }

private:
    Window() = default;

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _vsync = true;
};
