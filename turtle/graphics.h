// The graphics layer under the turtle: one adapter, a 640 x 480 screen of
// 16 colours kept in memory, shown in a window by a presenter thread when a
// display is there and off screen otherwise.
//
// The interpreter thread is the only writer of the picture; the presenter
// only reads it and owns the window and its events. Every call below is made
// from the interpreter thread.
#pragma once

// Result of detection when no adapter is there.
inline constexpr int GR_NO_ADAPTER = -2;
// The one adapter this layer drives.
inline constexpr int GR_ADAPTER_VGA = 9;

// Result codes of gr_result.
inline constexpr int GR_OK = 0;
inline constexpr int GR_NOT_DETECTED = -2;
inline constexpr int GR_NO_MEMORY = -5;

// Screen geometry and palette size of the adapter.
inline constexpr int GR_WIDTH = 640;
inline constexpr int GR_HEIGHT = 480;
inline constexpr int GR_COLORS = 16;

// ---- detection and start ----
// Fills *driver (GR_NO_ADAPTER or the adapter) and *mode (its highest mode).
// KAV_GRAPHICS=none hides the adapter.
void gr_detect(int* driver, int* mode);
// Starts the adapter in mode, in text mode; the driver directory is not
// needed and only recorded. Sets gr_result.
void gr_init(int driver, int mode, const char* driver_dir);
// The result code of the last gr_init.
int gr_result();
// The message text for a result code.
const char* gr_error_text(int code);
// Ends the window and its thread; the picture stays for a later start.
void gr_close();

// ---- modes ----
// Shows the picture (opening the window the first time) and makes white current.
void gr_graphics_mode(int mode);
// Hides the picture; it is kept as it is.
void gr_text_mode();
// Whether the user closed the window since the last switch to graphics mode.
bool gr_window_closed();
// Whether the picture is shown in a window rather than kept off screen.
bool gr_has_window();
// Waits while the picture is shown in a window, until the user closes it or
// presses a key in it (true) or interrupt_pending is set (false). The
// caller defers interrupts.
bool gr_wait_for_dismissal();

// ---- limits ----
int gr_max_x();
int gr_max_y();
int gr_max_color();
int gr_max_mode();

// ---- drawing ----
// Sets every pixel to colour 0.
void gr_clear();
// Current drawing colour.
void gr_set_color(int color);
int gr_color();
// Sets one pixel; points off the screen are ignored.
void gr_put_pixel(int x, int y, int color);
// The colour of a pixel; 0 off the screen.
int gr_get_pixel(int x, int y);
// A line in the current colour, both end points included; clipped to the
// screen. Coordinates are meant to be 16-bit: the work grows with the length.
void gr_line(int x0, int y0, int x1, int y1);

// ---- output ----
// The red, green and blue of a colour number (0..15).
void gr_palette_rgb(int color, unsigned char rgb[3]);
// Writes the picture as a PNG file; false when it cannot be written or PNG
// support is not built in. Sets sys_errno from the failing host call.
bool gr_save_png(const char* path);
