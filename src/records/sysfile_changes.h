// The start-up file changes a script asks for: what the @SetAutoexec and @SetConfig blocks record and
// what the AUTOEXEC.BAT and CONFIG.SYS editors apply after the installation.
#pragma once

#include <cstdint>

constexpr int kMaxPathNodes = 100; // slots, the last one always null
constexpr int kMaxDevices = 255;
constexpr int kMaxVerbatim = 255;

// The longest line DOS takes in a start-up file (and the longest PATH it keeps).
constexpr int kMaxStartupLine = 127;

// One value of a SET variable, in order.
struct ValueNode {
    char* text;
    ValueNode* next;
};

// One @SetReplace, @SetAppend or @SetPrepend.
struct SetVar {
    uint16_t kind; // the keyword's code
    char* name;
    ValueNode* first;
    ValueNode* last;
    SetVar* next;
    uint8_t flags; // kSetVarApplied
};

constexpr uint8_t kSetVarApplied = 0x01; // a SET line of the file took it

struct SysFileChanges {
    char* path_nodes[kMaxPathNodes]; // null-ended; the editor empties each slot it has dealt with
    uint8_t lastdrive;               // 'A'-'Z', 0 when not asked for
    uint16_t files;                  // 0 when not asked for
    uint16_t buffers;                // 0 when not asked for
    char* devices[kMaxDevices];      // null-ended
    char* verbatim[kMaxVerbatim];    // null-ended
    uint16_t mode;                   // keyword code of @Overwrite, @AskOverwrite, @DiskProto or @ScreenProto
    SetVar* set_vars;                // in script order
    uint8_t flags;                   // kChangesVerbose
};

constexpr uint8_t kChangesVerbose = 0x01; // report each change as it is made; @Terse clears it
