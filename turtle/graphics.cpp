// The graphics layer: the picture in memory, the integer line, the palette,
// PNG output, and the presenter thread that shows the picture in a window.
//
// The picture is an array of atomic bytes so that the presenter may read it
// while the interpreter draws; relaxed byte stores cost what plain ones do.
// A generation counter, bumped after each drawing operation, tells the
// presenter that a repaint is due.
#include "graphics.h"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "../storage/signal.h"

#ifdef KAV_HAVE_SDL2
#include <SDL.h>
#include <dlfcn.h>

// SDL2 and the dozens of libraries behind it are loaded only when a window
// is first wanted, so start-up never pays for them.
struct SdlApi {
    decltype(&::SDL_CreateRenderer) CreateRenderer;
    decltype(&::SDL_CreateTexture) CreateTexture;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_DestroyRenderer) DestroyRenderer;
    decltype(&::SDL_DestroyTexture) DestroyTexture;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetRendererOutputSize) GetRendererOutputSize;
    decltype(&::SDL_HideWindow) HideWindow;
    decltype(&::SDL_Init) Init;
    decltype(&::SDL_LockTexture) LockTexture;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_Quit) Quit;
    decltype(&::SDL_RaiseWindow) RaiseWindow;
    decltype(&::SDL_RenderClear) RenderClear;
    decltype(&::SDL_RenderCopy) RenderCopy;
    decltype(&::SDL_RenderPresent) RenderPresent;
    decltype(&::SDL_RenderSetIntegerScale) RenderSetIntegerScale;
    decltype(&::SDL_RenderSetLogicalSize) RenderSetLogicalSize;
    decltype(&::SDL_SetError) SetError;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_SetRenderDrawColor) SetRenderDrawColor;
    decltype(&::SDL_ShowWindow) ShowWindow;
    decltype(&::SDL_UnlockTexture) UnlockTexture;
    decltype(&::SDL_WaitEventTimeout) WaitEventTimeout;
};
static SdlApi sdl;

static bool load_sdl() {
    static int state = 0;  // 0 not tried, 1 loaded, -1 unavailable
    if (state) return state > 0;
    state = -1;
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return false;
#define LOAD(name) \
    if (!(sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(lib, "SDL_" #name)))) return false
        LOAD(CreateRenderer);
        LOAD(CreateTexture);
        LOAD(CreateWindow);
        LOAD(DestroyRenderer);
        LOAD(DestroyTexture);
        LOAD(DestroyWindow);
        LOAD(GetCurrentVideoDriver);
        LOAD(GetError);
        LOAD(GetRendererOutputSize);
        LOAD(HideWindow);
        LOAD(Init);
        LOAD(LockTexture);
        LOAD(PollEvent);
        LOAD(Quit);
        LOAD(RaiseWindow);
        LOAD(RenderClear);
        LOAD(RenderCopy);
        LOAD(RenderPresent);
        LOAD(RenderSetIntegerScale);
        LOAD(RenderSetLogicalSize);
        LOAD(SetError);
        LOAD(SetHint);
        LOAD(SetRenderDrawColor);
        LOAD(ShowWindow);
        LOAD(UnlockTexture);
        LOAD(WaitEventTimeout);
#undef LOAD
    state = 1;
    return true;
}
#define SDL_CreateRenderer sdl.CreateRenderer
#define SDL_CreateTexture sdl.CreateTexture
#define SDL_CreateWindow sdl.CreateWindow
#define SDL_DestroyRenderer sdl.DestroyRenderer
#define SDL_DestroyTexture sdl.DestroyTexture
#define SDL_DestroyWindow sdl.DestroyWindow
#define SDL_GetCurrentVideoDriver sdl.GetCurrentVideoDriver
#define SDL_GetError sdl.GetError
#define SDL_GetRendererOutputSize sdl.GetRendererOutputSize
#define SDL_HideWindow sdl.HideWindow
#define SDL_Init sdl.Init
#define SDL_LockTexture sdl.LockTexture
#define SDL_PollEvent sdl.PollEvent
#define SDL_Quit sdl.Quit
#define SDL_RaiseWindow sdl.RaiseWindow
#define SDL_RenderClear sdl.RenderClear
#define SDL_RenderCopy sdl.RenderCopy
#define SDL_RenderPresent sdl.RenderPresent
#define SDL_RenderSetIntegerScale sdl.RenderSetIntegerScale
#define SDL_RenderSetLogicalSize sdl.RenderSetLogicalSize
#define SDL_SetError sdl.SetError
#define SDL_SetHint sdl.SetHint
#define SDL_SetRenderDrawColor sdl.SetRenderDrawColor
#define SDL_ShowWindow sdl.ShowWindow
#define SDL_UnlockTexture sdl.UnlockTexture
#define SDL_WaitEventTimeout sdl.WaitEventTimeout
#endif
#ifdef KAV_HAVE_PNG
#include <png.h>
#endif

using Pixel = std::atomic<unsigned char>;
static_assert(sizeof(Pixel) == 1 && std::is_trivially_destructible_v<Pixel>);

static Pixel* picture = nullptr;
static std::atomic<unsigned> picture_generation{0};
static int current_color = 0;
static int result_code = GR_OK;
static const char* driver_directory = nullptr;  // recorded only: no driver files are needed

// The usual 16-colour palette, colour 0 black.
static const unsigned char palette[GR_COLORS][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void gr_palette_rgb(int color, unsigned char rgb[3]) {
    const unsigned char* p = palette[color & (GR_COLORS - 1)];
    rgb[0] = p[0];
    rgb[1] = p[1];
    rgb[2] = p[2];
}

// ---- display state shared with the presenter ----

// What the interpreter asks of the window; the presenter turns SHOWN into
// CLOSED when the user closes it, so one word settles every race.
enum DisplayState : int { DISPLAY_HIDDEN, DISPLAY_SHOWN, DISPLAY_CLOSED };
static std::atomic<int> display_state{DISPLAY_HIDDEN};

enum PresenterState : int { PRESENTER_NONE, PRESENTER_STARTING, PRESENTER_RUNNING, PRESENTER_FAILED };
static std::atomic<int> presenter_state{PRESENTER_NONE};
static std::atomic<bool> presenter_quit{false};
static std::atomic<unsigned> keys_pressed{0};  // key presses in the shown window
static bool window_wanted = false;  // a display is there and off screen was not asked for
static char presenter_error[PRESENTER_ERROR_SIZE];

static bool env_is(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

// ---- detection and start ----

static bool display_present();

void gr_detect(int* driver, int* mode) {
    if (env_is("KAV_GRAPHICS", "none")) {
        *driver = GR_NO_ADAPTER;
        *mode = 0;
        return;
    }
    *driver = GR_ADAPTER_VGA;
    *mode = gr_max_mode();
}

void gr_init(int driver, int, const char* driver_dir) {
    driver_directory = driver_dir;
    if (driver != GR_ADAPTER_VGA) {
        result_code = GR_NOT_DETECTED;
        return;
    }
    if (!picture) picture = static_cast<Pixel*>(std::calloc(std::size_t(GR_WIDTH) * GR_HEIGHT, 1));
    if (!picture) {
        result_code = GR_NO_MEMORY;
        return;
    }
    window_wanted = !env_is("KAV_GRAPHICS", "offscreen") && display_present();
    display_state.store(DISPLAY_HIDDEN);
    result_code = GR_OK;
}

int gr_result() { return result_code; }

const char* gr_error_text(int code) {
    switch (code) {
        case GR_OK: return "No error";
        case GR_NOT_DETECTED: return "Graphics hardware not detected";
        case GR_NO_MEMORY: return "Not enough memory for the picture";
        default: return "Unknown graphics error";
    }
}

int gr_max_x() { return GR_WIDTH - 1; }
int gr_max_y() { return GR_HEIGHT - 1; }
int gr_max_color() { return GR_COLORS - 1; }
int gr_max_mode() { return 0; }  // one mode: 640 x 480, 16 colours

// ---- drawing ----

static void touch() { picture_generation.fetch_add(1, std::memory_order_release); }

static inline void plot(int x, int y, int color) {
    if (unsigned(x) < unsigned(GR_WIDTH) && unsigned(y) < unsigned(GR_HEIGHT))
        picture[y * GR_WIDTH + x].store(static_cast<unsigned char>(color), std::memory_order_relaxed);
}

void gr_clear() {
    for (int i = 0; i < GR_WIDTH * GR_HEIGHT; ++i) picture[i].store(0, std::memory_order_relaxed);
    touch();
}

void gr_set_color(int color) { current_color = color & (GR_COLORS - 1); }
int gr_color() { return current_color; }

void gr_put_pixel(int x, int y, int color) {
    plot(x, y, color & (GR_COLORS - 1));
    touch();
}

int gr_get_pixel(int x, int y) {
    if (unsigned(x) >= unsigned(GR_WIDTH) || unsigned(y) >= unsigned(GR_HEIGHT)) return 0;
    return picture[y * GR_WIDTH + x].load(std::memory_order_relaxed);
}

// Bresenham's line: one pixel per step along the major axis, the error term
// deciding the minor steps; both end points are set. It always runs from the
// left (then upper) end, so a line and its reverse set the same pixels.
void gr_line(int x0, int y0, int x1, int y1) {
    if (x0 > x1 || (x0 == x1 && y0 > y1)) {
        int t = x0;
        x0 = x1;
        x1 = t;
        t = y0;
        y0 = y1;
        y1 = t;
    }
    int dx = x1 > x0 ? x1 - x0 : x0 - x1;
    int dy = y1 > y0 ? y0 - y1 : y1 - y0;  // negative
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x0, y0, current_color);
        if (x0 == x1 && y0 == y1) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    touch();
}

// ---- PNG output ----

bool gr_save_png(const char* path) {
#ifdef KAV_HAVE_PNG
    auto* rgb = static_cast<unsigned char*>(std::malloc(std::size_t(GR_WIDTH) * GR_HEIGHT * 3));
    if (!rgb) {
        sys_errno = ENOMEM;
        return false;
    }
    for (int i = 0; i < GR_WIDTH * GR_HEIGHT; ++i) gr_palette_rgb(picture[i].load(std::memory_order_relaxed), rgb + 3 * i);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = GR_WIDTH;
    image.height = GR_HEIGHT;
    image.format = PNG_FORMAT_RGB;
    errno = 0;
    int ok = png_image_write_to_file(&image, path, 0, rgb, 0, nullptr);
    if (!ok) sys_errno = errno;
    std::free(rgb);
    return ok != 0;
#else
    (void)path;
    return false;
#endif
}

// ---- the presenter ----

#ifdef KAV_HAVE_SDL2

static pthread_t presenter_thread;
static pthread_mutex_t presenter_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t presenter_started = PTHREAD_COND_INITIALIZER;

static bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

static void presenter_report(int state) {
    pthread_mutex_lock(&presenter_lock);
    presenter_state.store(state);
    pthread_cond_broadcast(&presenter_started);
    pthread_mutex_unlock(&presenter_lock);
}

static void presenter_fail(const char* what) {
    std::snprintf(presenter_error, sizeof presenter_error, "%s: %s", what, SDL_GetError());
    SDL_Quit();
    presenter_report(PRESENTER_FAILED);
}

// Copies the picture through the palette into the texture and shows it,
// scaled to the window with nearest-pixel sampling: by a whole factor when
// the window holds the picture at least once, so every pixel keeps one size.
static void repaint(SDL_Renderer* renderer, SDL_Texture* texture) {
    int w, h;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0)
        SDL_RenderSetIntegerScale(renderer, w >= GR_WIDTH && h >= GR_HEIGHT ? SDL_TRUE : SDL_FALSE);
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < GR_HEIGHT; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<char*>(pixels) + y * pitch);
            for (int x = 0; x < GR_WIDTH; ++x) {
                const unsigned char* c = palette[picture[y * GR_WIDTH + x].load(std::memory_order_relaxed)];
                row[x] = 0xFF000000u | Uint32(c[0]) << 16 | Uint32(c[1]) << 8 | c[2];
            }
        }
        SDL_UnlockTexture(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

// Returns whether the picture must be painted again.
static bool handle_event(const SDL_Event& ev) {
    if (ev.type == SDL_QUIT || (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE)) {
        // Closing the window means text mode, never the end of the program.
        int shown = DISPLAY_SHOWN;
        display_state.compare_exchange_strong(shown, DISPLAY_CLOSED);
        return false;
    }
    if (ev.type == SDL_KEYDOWN) {
        keys_pressed.fetch_add(1);
        return false;
    }
    return ev.type == SDL_WINDOWEVENT;
}

// What the presenter draws with; made by open_presenter, freed by close_presenter.
struct Presenter {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
};

// Loads SDL and reaches a real display; on failure reports it and returns false.
static bool start_sdl() {
    if (!load_sdl()) {
        std::snprintf(presenter_error, sizeof presenter_error, "cannot load SDL2: %s", dlerror());
        presenter_report(PRESENTER_FAILED);
        return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Only a real display will do: SDL would otherwise settle for a window
    // nobody sees.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, env_set("DISPLAY") ? "x11" : "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        presenter_fail("cannot reach the display");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        SDL_SetError("no window system");
        presenter_fail("cannot reach the display");
        return false;
    }
    return true;
}

// Starts SDL and makes the hidden window, its renderer and the streaming
// texture; on failure reports it (SDL_Quit frees what was made) and returns false.
static bool open_presenter(Presenter& p) {
    if (!start_sdl()) return false;
    p.window = SDL_CreateWindow("kav turtle graphics", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, GR_WIDTH,
                                GR_HEIGHT, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!p.window) {
        presenter_fail("cannot open the window");
        return false;
    }
    p.renderer = SDL_CreateRenderer(p.window, -1, 0);
    if (!p.renderer) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_SOFTWARE);
    p.texture = nullptr;
    if (p.renderer) {
        SDL_RenderSetLogicalSize(p.renderer, GR_WIDTH, GR_HEIGHT);
        p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, GR_WIDTH,
                                      GR_HEIGHT);
    }
    if (!p.texture) {
        presenter_fail("cannot draw in the window");
        return false;
    }
    return true;
}

// Until asked to quit: handles the window's events, shows or hides it as the
// interpreter wants, and repaints when the picture or the window changed.
static void run_presenter(const Presenter& p) {
    bool visible = false;
    unsigned painted = picture_generation.load() - 1;
    while (!presenter_quit.load()) {
        bool dirty = false;
        SDL_Event ev;
        if (SDL_WaitEventTimeout(&ev, PRESENTER_POLL_MS)) {
            do dirty |= handle_event(ev);
            while (SDL_PollEvent(&ev));
        }
        bool want = display_state.load() == DISPLAY_SHOWN;
        if (want != visible) {
            visible = want;
            if (visible) {
                SDL_ShowWindow(p.window);
                SDL_RaiseWindow(p.window);
                dirty = true;
            } else {
                SDL_HideWindow(p.window);
            }
        }
        unsigned gen = picture_generation.load(std::memory_order_acquire);
        if (visible && (dirty || gen != painted)) {
            painted = gen;
            repaint(p.renderer, p.texture);
        }
    }
}

static void close_presenter(const Presenter& p) {
    SDL_DestroyTexture(p.texture);
    SDL_DestroyRenderer(p.renderer);
    SDL_DestroyWindow(p.window);
    SDL_Quit();
}

static void* presenter_main(void*) {
    // Signals belong to the interpreter thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    pthread_setname_np(pthread_self(), "kav-presenter");
    Presenter p{};
    if (!open_presenter(p)) return nullptr;
    presenter_report(PRESENTER_RUNNING);
    run_presenter(p);
    close_presenter(p);
    return nullptr;
}

// Starts the presenter and waits until its window is there or has failed.
// Runs with interrupts deferred: a jump out of the wait would keep the lock.
static void start_presenter() {
    presenter_state.store(PRESENTER_STARTING);
    presenter_quit.store(false);
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);  // the new thread starts with every signal blocked
    int rc = pthread_create(&presenter_thread, nullptr, presenter_main, nullptr);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (rc != 0) {
        std::snprintf(presenter_error, sizeof presenter_error, "cannot start the presenter thread: %s",
                      std::strerror(rc));
        presenter_state.store(PRESENTER_FAILED);
        return;
    }
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += WINDOW_OPEN_WAIT_SECONDS;
    pthread_mutex_lock(&presenter_lock);
    while (presenter_state.load() == PRESENTER_STARTING)
        if (pthread_cond_timedwait(&presenter_started, &presenter_lock, &until) == ETIMEDOUT) break;
    pthread_mutex_unlock(&presenter_lock);
    int state = presenter_state.load();
    if (state == PRESENTER_FAILED) {
        pthread_join(presenter_thread, nullptr);
    } else if (state == PRESENTER_STARTING) {
        // The display does not answer: leave the thread to end by itself.
        std::snprintf(presenter_error, sizeof presenter_error, "the display does not answer");
        presenter_quit.store(true);
        pthread_detach(presenter_thread);
        presenter_state.store(PRESENTER_FAILED);
    }
}

static bool display_present() { return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY"); }

static void stop_presenter() {
    if (presenter_state.load() != PRESENTER_RUNNING) return;
    presenter_quit.store(true);
    timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 2;
    // A display that hangs must not keep the program from ending.
    if (pthread_timedjoin_np(presenter_thread, nullptr, &until) != 0) pthread_detach(presenter_thread);
    presenter_state.store(PRESENTER_NONE);
}

#else

static void start_presenter() {
    std::snprintf(presenter_error, sizeof presenter_error, "built without window support");
    presenter_state.store(PRESENTER_FAILED);
}
static void stop_presenter() {}
static bool display_present() { return false; }

#endif

// ---- modes ----

void gr_graphics_mode(int) {
    current_color = GR_COLORS - 1;  // a fresh graphics mode draws in white
    if (window_wanted && presenter_state.load() == PRESENTER_NONE) {
        bool outer = defer_interrupts();
        start_presenter();
        allow_interrupts(outer);
        if (presenter_state.load() == PRESENTER_FAILED)
            signal_warning("no graphics window, drawing off screen: ", presenter_error);
    }
    display_state.store(DISPLAY_SHOWN);
}

void gr_text_mode() { display_state.store(DISPLAY_HIDDEN); }

bool gr_window_closed() { return display_state.load() == DISPLAY_CLOSED; }

bool gr_has_window() { return presenter_state.load() == PRESENTER_RUNNING; }

bool gr_wait_for_dismissal() {
    unsigned keys = keys_pressed.load();
    timespec pause{0, PRESENTER_POLL_MS * 1000000L};
    while (gr_has_window() && display_state.load() == DISPLAY_SHOWN && keys_pressed.load() == keys) {
        if (interrupt_pending) return false;
        nanosleep(&pause, nullptr);
    }
    return true;
}

void gr_close() {
    display_state.store(DISPLAY_HIDDEN);
    bool outer = defer_interrupts();
    stop_presenter();
    allow_interrupts(outer);
}
