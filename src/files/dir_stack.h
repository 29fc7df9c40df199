// The stack of saved working directories: ten levels of drive and directory, pushed and popped around
// operations that change them. Every misuse is fatal.
#pragma once

void ESaveCWD();
void ERestoreCWD();
