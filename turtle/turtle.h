// Turtle graphics: the turtle, the graphics mode and the drawing procedures.
#pragma once

// Detects and initialises the graphics adapter; called once at start-up.
void init_graphics();
// Returns the screen to text mode (at the top level's restart and at exit).
void reset_graphics_mode();
// Registers the turtle-graphics primitives.
void register_turtle_primitives();
