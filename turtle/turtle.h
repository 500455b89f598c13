// Turtle graphics: the turtle, the graphics mode and the drawing procedures.
#pragma once

// Detects and initialises the graphics adapter; called once at start-up.
void init_graphics();
// Returns the screen to text mode; called at exit only: an error or abort
// leaves the mode as the program set it.
void reset_graphics_mode();
// When the picture is shown in a window, waits until the user closes the
// window or presses a key in it; false when a keyboard interrupt (which the
// caller defers) ended the wait instead.
bool wait_while_window_shown();
// Registers the turtle-graphics primitives.
void register_turtle_primitives();
