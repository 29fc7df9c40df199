// The installation screen's background and border.
#pragma once

void draw_frame();
