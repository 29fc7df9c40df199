// The stack of saved screen rectangles that every box and control pushes before it draws and pops when
// it is taken down.
#pragma once

constexpr int kSaveStackDepth = 11;

// false when refused; the reason is then scr_push_error().
bool scr_push(int top, int left, int bottom, int right);
const char* scr_push_error();
void scr_pop(); // an empty stack ends the run
int scr_depth();
void scr_reset(); // an empty stack (vinit); the old entries' cells are left to the release at exit
