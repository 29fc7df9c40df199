// The text behind Alt+I at any key prompt.
#pragma once

// Shows it in the error box, page by page; false (and nothing shown) while it is already being shown.
bool kick_char();
