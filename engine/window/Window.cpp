#include "engine/window/Window.h"

#include <SDL.h>
#include <fmt/core.h>

#include "engine/window/GlIncludes.h"
#include "engine/window/X11WindowWatch.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace {

#ifdef __EMSCRIPTEN__
constexpr const char* kContextName = "WebGL 2";
#else
constexpr const char* kContextName = "OpenGL 3.3 core";
#endif

// The context each platform draws with: OpenGL 3.3 core on the desktop, WebGL 2 (OpenGL ES 3.0)
// in the browser.
void AskForContext() {
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

// The desktop loads OpenGL's functions through GLEW; the browser's are linked in.
Result<void> LoadFunctions() {
#ifndef __EMSCRIPTEN__
    glewExperimental = GL_TRUE;
    // GLEW loads the core functions before it looks for GLX; a context SDL made through EGL has no
    // GLX display, which GLEW reports although OpenGL itself is ready.
    const GLenum status = glewInit();
    if ((status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) || !glCreateShader || !glDrawElementsInstanced)
        return Error{
            fmt::format("can't load OpenGL 3.3: {}", reinterpret_cast<const char*>(glewGetErrorString(status)))};
    // GLEW's probe under a core profile leaves a harmless GL_INVALID_ENUM behind.
    while (glGetError() != GL_NO_ERROR) {
    }
#endif
    return {};
}

}  // namespace

Result<std::unique_ptr<Window>> Window::Open(const Settings& settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error{
            fmt::format("can't open a window (is there a display? DISPLAY or WAYLAND_DISPLAY): {}", SDL_GetError())};
    AskForContext();

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    int width = settings.width, height = settings.height;
#ifdef __EMSCRIPTEN__
    // The page lays the canvas out; the window takes the size it was given.
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth >= 1 && cssHeight >= 1) {
        width = static_cast<int>(cssWidth);
        height = static_cast<int>(cssHeight);
    }
#endif
    std::unique_ptr<Window> window(new Window());
    window->_window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, flags);
    if (!window->_window) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{fmt::format("can't open a {}x{} window: {}", settings.width, settings.height, why)};
    }
    window->_context = SDL_GL_CreateContext(window->_window);
    if (!window->_context) return Error{fmt::format("can't get an {} context: {}", kContextName, SDL_GetError())};
    SDL_GL_MakeCurrent(window->_window, window->_context);
    if (auto loaded = LoadFunctions(); !loaded) return Error{loaded.ErrorMessage()};
    window->SetVsync(settings.vsync);
    return window;
}

Window::~Window() {
    X11WindowWatch::Closing(_window, [this] {
        if (_context) SDL_GL_DeleteContext(_context);
        if (_window) SDL_DestroyWindow(_window);
    });
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::PollEvents(const std::function<void(const SDL_Event&)>& handle) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

int Window::width() const {
    // Asked afresh on each call, so a resize shows at once. On a high-DPI display this can exceed
    // the requested size: 1280 at a scale of 2 gives 2560.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return h;
}

void Window::SetVsync(bool on) {
#ifdef __EMSCRIPTEN__
    // The browser's animation frame paces the page; SDL's swap interval would re-time the page's loop.
    _vsync = on;
#else
    // Adaptive first, then plain; a driver that has neither runs unsynchronised.
    if (on) _vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else _vsync = SDL_GL_SetSwapInterval(0) != 0;
#endif
}

void Window::Present() { SDL_GL_SwapWindow(_window); }

std::vector<uint8_t> Window::ReadPixels() const {
    const int w = width(), h = height();
    // RGBA is the one read every OpenGL and OpenGL ES takes; the alpha is dropped.
    std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const uint8_t* from = bottomUp.data() + static_cast<size_t>(h - 1 - y) * w * 4;
        uint8_t* to = topDown.data() + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x, from += 4, to += 3) std::copy_n(from, 3, to);
    }
    return topDown;
}
