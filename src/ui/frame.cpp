/*
 * Clears the 80 by 25 screen, borders it and leaves the text window inside.
 */
#include "ui/frame.h"

#include "ui/screen.h"

void draw_frame() {
    Screen& s = screen();
    set_text_window(0, 0, 24, 79);
    if (s.mono) s.attr = 0x0F;
    clear_window();
    draw_box(0, 0, 24, 79, 4, 0x0F);
    set_cursor(1, 1);
    set_text_window(1, 1, 23, 78);
}
