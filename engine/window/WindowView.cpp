/*
 * Ties a host to a window: events go in, a drawn frame comes out. Open creates the window first,
 * since the renderers need its OpenGL context, then hooks up input and the quality listener. Each
 * Draw also refreshes the window size and scale that the input source uses when it next samples.
 * The world is drawn before the particles and the interface, which both read the camera state it
 * leaves behind.
 */
#include "engine/window/WindowView.h"

#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <fmt/core.h>
#include <stb_image_write.h>

#include "engine/core/Host.h"
#include "engine/input/InputSystem.h"
#include "engine/render/QualityLevels.h"
#include "engine/window/GlIncludes.h"
#include "engine/window/SafeArea.h"
#include "engine/window/X11WindowWatch.h"

#ifndef TUMBLERUN_FONT_DIR
#define TUMBLERUN_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

// Members are built in declaration order, so _ui exists before _pointer takes its layout. They are
// destroyed in reverse, so the renderers can still delete their OpenGL objects before the window
// goes.
WindowView::WindowView(Host& host, std::unique_ptr<Window> window)
    : _host(host),
      _window(std::move(window)),
      _pointer(_ui.layout()),
      _input(std::make_shared<WindowInputSource>(_pointer)) {}

// The listener captures a raw pointer to this view and must not outlive it. The input source is
// cleared only if it is still this view's, so one installed later is left alone.
WindowView::~WindowView() {
    if (_qualityListener) _host.System<QualityLevels>().levelChanged.Remove(_qualityListener);
    InputSystem& input = _host.System<InputSystem>();
    if (input.source() == _input.get()) input.SetSource(nullptr);
}

Result<std::unique_ptr<WindowView>> WindowView::Open(Host& host, const Settings& settings) {
    auto window = Window::Open(settings.window);
    if (!window) return Error{window.ErrorMessage()};
    std::unique_ptr<WindowView> view(new WindowView(host, std::move(window.Value())));
    X11WindowWatch::WindowGone(view->_window->sdl());  // watched from the start, not from the first frame
    if (auto ready = view->_world.Init(); !ready) return Error{ready.ErrorMessage()};
    if (auto ready = view->_particles.Init(); !ready) return Error{ready.ErrorMessage()};
    if (auto ready = view->_ui.Init(TUMBLERUN_FONT_DIR); !ready) return Error{ready.ErrorMessage()};
    if (settings.takeInput) host.System<InputSystem>().SetSource(view->_input);
    QualityLevels& quality = host.System<QualityLevels>();
    WindowView* self = view.get();
    view->_qualityListener = quality.levelChanged.Add([self](int level) { self->ApplyQuality(level); });
    // The listener reports later changes; the level already in force is applied by hand.
    view->ApplyQuality(quality.level());
    return view;
}

void WindowView::ApplyQuality(int level) {
    // Low draws no shadows; the levels above it sharpen them.
    if (level <= 0) _world.SetShadows(false, 1024);
    else _world.SetShadows(true, level == 1 ? 1024 : 2048);
}

void WindowView::PumpEvents() {
    if (X11WindowWatch::WindowGone(_window->sdl())) {
        // Destroyed under the game rather than closed: the game ends as a closed window ends it.
        if (!_host.quitRequested())
            _host.log().Write(LogLevel::Warning, "the window was destroyed: quitting",
                              _host.clock().realtimeSinceStartup);
        // Returns before polling, so the vanished window is not used again here.
        _host.Quit();
        return;
    }
    _window->PollEvents([this](const SDL_Event& event) {
        if (event.type == SDL_QUIT) {
            _host.Quit();
            return;
        }
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST || event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
            _host.System<AudioSystem>().SetFocused(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        // Focus events are queued too, and the input source ignores them; a quit is not queued.
        _input->Queue(event);
    });
}

void WindowView::Draw(float realDeltaTime) {
    Host::Scope scope(_host);
    const int w = _window->width(), h = _window->height();
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(_window->sdl(), &windowWidth, &windowHeight);
    // Pixels per window unit, for mouse events: 2560 pixels across a 1280 wide window gives 2. A
    // zero width falls back to 1.
    _input->SetWindowSize(w, h, windowWidth > 0 ? static_cast<float>(w) / static_cast<float>(windowWidth) : 1);
    _insets = _insetsOverride ? *_insetsOverride : SafeArea::OfWindow(w, h);
    _ui.SetSafeInsets(_insets);
    _world.Draw(_host, w, h, _stats);
    // Without a camera the world uses a fixed view and particles are skipped.
    if (_world.hasCamera()) _particles.Draw(_host, _world.view(), _world.viewProjection(), _stats);
    _ui.Draw(_host, w, h, _world, _pointer, _host.clock().realtimeSinceStartup, realDeltaTime, _stats);
    _input->textEntry().ShowFields(_ui.layout());
}

Result<void> WindowView::SaveScreenshot(const std::filesystem::path& file) const {
    const std::vector<uint8_t> pixels = ReadPixels();
    const int w = _window->width(), h = _window->height();
    stbi_write_png_compression_level = 9;  // pictures go into the repository: smallest over fastest
    // The last argument is the row stride: three bytes per pixel with no padding. The result is
    // zero on failure.
    if (!stbi_write_png(file.string().c_str(), w, h, 3, pixels.data(), w * 3))
        return Error{fmt::format("can't write the screenshot {}", file.string())};
    return {};
}
