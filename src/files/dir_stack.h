// The stack of saved working directories: ten levels of drive and directory, pushed and popped around
// operations that change them. Every misuse is fatal.
#pragma once

void ESaveCWD();
void ERestoreCWD();
// An empty stack, as at the start of a run (a run that ended with levels saved left them; tests).
void dir_stack_forget();
