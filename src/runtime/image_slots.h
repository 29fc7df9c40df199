// The two facts that the joining tool writes into the executable image: its own length, and the base
// name of the combined file inside three texts. They are plain data so that they lie in the file image
// where the tool can find them; the tool patches the file, never the running program.
#pragma once

// The tool finds the length slot by this marker (15 characters and a NUL) right before its bytes. A
// host image, with its debugging and sanitizer builds, outgrows the seven digits a DOS image needed.
constexpr char kImageLengthMarker[] = "PAKVERO:IMGLEN:";
constexpr int kImageLengthSlotSize = 12;

struct ImageLengthSlot {
    char marker[16];
    char digits[kImageLengthSlotSize]; // decimal, NUL-terminated; "0" before joining
};
extern ImageLengthSlot image_length_slot;

// The three texts that carry the combined name; "12345678" before joining.
extern char self_name_format[];    // "%s\\12345678.EXE"
extern char self_missing_format[]; // "Unable to find the executable file %c:12345678.EXE"
extern char self_original_name[];  // "original name of 12345678.EXE"

// Never overwritten: recognises the plain executable.
constexpr char kUnjoinedName[] = "12345678";
constexpr char kExeSuffix[] = ".EXE";
