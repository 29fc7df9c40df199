#include "runtime/image_slots.h"

// Writable, used data: kept whole in the file image and never folded into the code.
__attribute__((used)) ImageLengthSlot image_length_slot = {"PAKVERO:IMGLEN:", "0"};
__attribute__((used)) char self_name_format[] = "%s\\12345678.EXE";
__attribute__((used)) char self_missing_format[] = "Unable to find the executable file %c:12345678.EXE";
__attribute__((used)) char self_original_name[] = "original name of 12345678.EXE";
