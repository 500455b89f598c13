// Turtle graphics: a turtle with a pixel position and a heading in degrees
// that draws on the graphics layer, the switches between text and graphics
// mode, single pixels, the drawing colour and the screen's limits.
//
// Outside graphics mode every procedure that draws or reports the turtle
// answers #f and changes nothing; arguments are still checked first.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../numbers/numbers.h"
#include "../storage/prims.h"
#include "../storage/signal.h"
#include "graphics.h"
#include "turtle.h"

static int graphics_available = 0;
static int in_graphics_mode = 0;
static std::int16_t turtle_x = 0;
static std::int16_t turtle_y = 0;
static float turtle_direction = 0.0f;  // degrees, strictly between -360 and 360
static std::int16_t max_x = 0;
static std::int16_t max_y = 0;
static std::int16_t max_color = 0;
static int graph_driver = 0;
static int graph_mode = 0;

static constexpr double PI = 3.141592653589793;

// ---- argument conversion ----

// Nearest integer, halves upward, held to the 16-bit range: a value beyond
// it lies off the screen anyway, where wrapping would bring it back on.
static int round_to_16(double d) {
    if (!(d >= -32768.0)) return -32768;  // NaN as well
    if (d >= 32767.0) return 32767;
    return int(std::floor(d + 0.5));
}

// A coordinate or colour: fixnum or real flonum, else the wrong-type error.
static int pixel_value(Obj v, int code, const char* name) {
    if (is_fixnum(v)) {
        long n = fixnum_value(v);
        return n < -32768 ? -32768 : n > 32767 ? 32767 : int(n);
    }
    if (is_real_flonum(v)) return round_to_16(flonum_value(v));
    signal_error(v, code, name);
}

// A distance or angle in single precision; huge values stay finite so that
// no overflow trap fires in the conversion.
static float real_value(Obj v, int code, const char* name) {
    if (is_fixnum(v)) return float(fixnum_value(v));
    if (!is_real_flonum(v)) signal_error(v, code, name);
    double d = flonum_value(v);
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return float(d);
}

static bool xyc_in_range(int x, int y, int k) {
    return x >= 0 && x <= max_x && y >= 0 && y <= max_y && k >= 0 && k <= max_color;
}

// Whether graphics mode is on; a window the user closed has meant text mode.
static bool graphics_on() {
    if (in_graphics_mode && gr_window_closed()) in_graphics_mode = 0;
    return in_graphics_mode != 0;
}

static Obj heading_fixnum() { return make_fixnum(long(std::floor(double(turtle_direction) + 0.5))); }

static void place_turtle(int x, int y) {
    turtle_x = std::int16_t(x);
    turtle_y = std::int16_t(y);
}

// ---- start-up and exit ----

void init_graphics() {
    graph_driver = 0;
    gr_detect(&graph_driver, &graph_mode);
    if (graph_driver != GR_NO_ADAPTER) {
        gr_init(graph_driver, graph_mode, std::getenv("BGIDIR"));
        int rc = gr_result();
        if (rc != GR_OK) {
            std::fflush(stdout);
            std::fprintf(stderr, "Graphics error: %s\n", gr_error_text(rc));
            std::exit(1);
        }
        gr_set_color(0);
        place_turtle(0, 0);
        turtle_direction = 0.0f;
        max_x = std::int16_t(gr_max_x());
        max_y = std::int16_t(gr_max_y());
        max_color = std::int16_t(gr_max_color());
        graph_mode = gr_max_mode();
        gr_text_mode();
        graphics_available = 1;
    }
    in_graphics_mode = 0;
}

void reset_graphics_mode() {
    in_graphics_mode = 0;
    if (!graphics_available) return;
    gr_text_mode();
    gr_close();
}

bool wait_while_window_shown() {
    if (!graphics_available || !in_graphics_mode) return true;
    return gr_wait_for_dismissal();
}

// ---- modes ----

static Obj graphics_mode_x() {
    if (!graphics_available) return IMM_FALSE;
    gr_graphics_mode(graph_mode);
    in_graphics_mode = 1;
    return IMM_TRUE;
}

static Obj text_mode_x() {
    if (!graphics_available) return IMM_FALSE;
    gr_text_mode();
    in_graphics_mode = 0;
    return IMM_TRUE;
}

static Obj clear_graphics_x() {
    if (!graphics_on()) return IMM_FALSE;
    gr_clear();
    return IMM_TRUE;
}

static Obj graphics_avail_p() { return make_bool(graphics_available != 0); }

// ---- limits and reports ----

static Obj turtle_max_x() { return make_fixnum(max_x); }
static Obj turtle_max_y() { return make_fixnum(max_y); }
static Obj turtle_max_color() { return make_fixnum(max_color); }

static Obj what_color() { return graphics_on() ? make_fixnum(gr_color()) : IMM_FALSE; }
static Obj what_direction() { return graphics_on() ? heading_fixnum() : IMM_FALSE; }
static Obj where_x() { return graphics_on() ? make_fixnum(turtle_x) : IMM_FALSE; }
static Obj where_y() { return graphics_on() ? make_fixnum(turtle_y) : IMM_FALSE; }

// ---- corners ----
// North is row max_y: the corners count y upward although row 0 is the top.

static Obj goto_point(int x, int y) {
    if (!graphics_on()) return IMM_FALSE;
    place_turtle(x, y);
    return IMM_TRUE;
}

static Obj goto_home_x() { return goto_point(0, 0); }
static Obj goto_center_x() { return goto_point((max_x + 1) / 2, (max_y + 1) / 2); }
static Obj goto_nw_x() { return goto_point(0, max_y); }
static Obj goto_sw_x() { return goto_point(0, 0); }
static Obj goto_ne_x() { return goto_point(max_x, max_y); }
static Obj goto_se_x() { return goto_point(max_x, 0); }

// ---- moving along the heading ----

static int clamp_axis(int v, int limit, bool* inside) {
    if (v > limit) {
        *inside = false;
        return limit;
    }
    if (v < 0) {
        *inside = false;
        return 0;
    }
    return v;
}

// Moves the turtle s pixels along its heading, drawing when pen is set; the
// target is held to the screen, and #f tells that it had to be.
static Obj travel(Obj distance, bool pen, const char* name) {
    float s = real_value(distance, ERR_ARG1, name);
    if (!graphics_on()) return IMM_FALSE;
    double r = double(turtle_direction) / 180.0 * PI;
    int tx = turtle_x + round_to_16(std::cos(r) * s);
    int ty = turtle_y + round_to_16(std::sin(r) * s);
    bool inside = true;
    tx = clamp_axis(tx, max_x, &inside);
    ty = clamp_axis(ty, max_y, &inside);
    if (pen) gr_line(turtle_x, turtle_y, tx, ty);
    place_turtle(tx, ty);
    return make_bool(inside);
}

static Obj draw(Obj distance) { return travel(distance, true, "draw"); }
static Obj move(Obj distance) { return travel(distance, false, "move"); }

// ---- turning ----

enum Turn { TURN_RIGHT, TURN_LEFT, TURN_TO };

// The heading stays in single precision after each step, as a remainder of
// 360 with the sign of the angle.
static Obj turn(Obj angle, Turn how, const char* name) {
    float a = real_value(angle, ERR_ARG1, name);
    if (!graphics_on()) return IMM_FALSE;
    a = float(std::fmod(double(a), 360.0));
    if (how == TURN_RIGHT) turtle_direction = float(std::fmod(double(float(turtle_direction - a)), 360.0));
    else if (how == TURN_LEFT) turtle_direction = float(std::fmod(double(float(turtle_direction + a)), 360.0));
    else turtle_direction = a;
    return heading_fixnum();
}

static Obj turn_right(Obj angle) { return turn(angle, TURN_RIGHT, "turn-right"); }
static Obj turn_left(Obj angle) { return turn(angle, TURN_LEFT, "turn-left"); }
static Obj turn_to_x(Obj angle) { return turn(angle, TURN_TO, "turn-to!"); }

static Obj set_color_x(Obj color) {
    int k = pixel_value(color, ERR_ARG1, "set-color!");
    if (!graphics_on() || !xyc_in_range(0, 0, k)) return IMM_FALSE;
    gr_set_color(k);
    return IMM_TRUE;
}

// ---- points ----

enum PointOp { POINT_DRAW_TO_MOVE, POINT_DRAW_TO, POINT_MOVE_TO, POINT_GET };

static Obj at_point(Obj x, Obj y, PointOp op, const char* name) {
    int px = pixel_value(x, ERR_ARG1, name);
    int py = pixel_value(y, ERR_ARG2, name);
    if (!graphics_on() || !xyc_in_range(px, py, 0)) return IMM_FALSE;
    switch (op) {
        case POINT_GET: return make_fixnum(gr_get_pixel(px, py));
        case POINT_DRAW_TO_MOVE: gr_line(turtle_x, turtle_y, px, py); place_turtle(px, py); break;
        case POINT_DRAW_TO: gr_line(turtle_x, turtle_y, px, py); break;
        case POINT_MOVE_TO: place_turtle(px, py); break;
    }
    return IMM_TRUE;
}

static Obj get_dot(Obj x, Obj y) { return at_point(x, y, POINT_GET, "get-dot"); }
static Obj draw_to_x(Obj x, Obj y) { return at_point(x, y, POINT_DRAW_TO_MOVE, "draw-to!"); }
static Obj draw_to(Obj x, Obj y) { return at_point(x, y, POINT_DRAW_TO, "draw-to"); }
static Obj move_to_x(Obj x, Obj y) { return at_point(x, y, POINT_MOVE_TO, "move-to!"); }

static Obj set_dot_x(Obj x, Obj y, Obj color) {
    int px = pixel_value(x, ERR_ARG1, "set-dot!");
    int py = pixel_value(y, ERR_ARG2, "set-dot!");
    int k = pixel_value(color, ERR_ARG3, "set-dot!");
    if (!graphics_on() || !xyc_in_range(px, py, k)) return IMM_FALSE;
    gr_put_pixel(px, py, k);
    return IMM_TRUE;
}

static Obj valid_xyc_p(Obj x, Obj y, Obj color) {
    int px = pixel_value(x, ERR_ARG1, "valid-xyc?");
    int py = pixel_value(y, ERR_ARG2, "valid-xyc?");
    int k = pixel_value(color, ERR_ARG3, "valid-xyc?");
    return make_bool(xyc_in_range(px, py, k));
}

// ---- saving the picture ----

// Writes the picture, shown or not, as a PNG file. A name holding a NUL
// byte names no file the host could open.
static Obj save_graphics_x(Obj name) {
    check_string(name, ERR_ARG1, "save-graphics!");
    if (!graphics_available) return IMM_FALSE;
    const char* path = string_chars(name);
    if (long(std::strlen(path)) != string_length(name)) return IMM_FALSE;
    bool outer = defer_interrupts();
    sys_errno = 0;
    bool ok = gr_save_png(path);
    allow_interrupts(outer);
    keep_alive(name);
    return make_bool(ok);
}

// ---- tables ----

static const PrimEntry<PK_ARGS0> turtle_args0[] = {
    {"graphics-mode!", graphics_mode_x},
    {"text-mode!", text_mode_x},
    {"clear-graphics!", clear_graphics_x},
    {"graphics-avail?", graphics_avail_p},
    {"max-x", turtle_max_x},
    {"max-y", turtle_max_y},
    {"max-color", turtle_max_color},
    {"what-color", what_color},
    {"what-direction", what_direction},
    {"where-x", where_x},
    {"where-y", where_y},
    {"goto-home!", goto_home_x},
    {"goto-center!", goto_center_x},
    {"goto-nw!", goto_nw_x},
    {"goto-sw!", goto_sw_x},
    {"goto-ne!", goto_ne_x},
    {"goto-se!", goto_se_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS1> turtle_args1[] = {
    {"draw", draw},
    {"move", move},
    {"set-color!", set_color_x},
    {"turn-right", turn_right},
    {"turn-left", turn_left},
    {"turn-to!", turn_to_x},
    {"save-graphics!", save_graphics_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS2> turtle_args2[] = {
    {"get-dot", get_dot},
    {"draw-to!", draw_to_x},
    {"draw-to", draw_to},
    {"move-to!", move_to_x},
    {nullptr, nullptr},
};

static const PrimEntry<PK_ARGS3> turtle_args3[] = {
    {"set-dot!", set_dot_x},
    {"valid-xyc?", valid_xyc_p},
    {nullptr, nullptr},
};

void register_turtle_primitives() {
    register_primitives(turtle_args0);
    register_primitives(turtle_args1);
    register_primitives(turtle_args2);
    register_primitives(turtle_args3);
}
