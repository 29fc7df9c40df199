// The program's interrupt handling on the virtual PC: the Ctrl-Break handler with its question, and the
// critical-error handler, installed at start and taken away while another program runs.
#pragma once

void on_break();
void install_handlers();
void restore_vectors();
