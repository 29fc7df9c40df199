// Typed argument lists of built-in function calls: "(" arguments ")", read slot by slot.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum ArgType : int8_t {
    kArgOptional = 0, // the slots that follow may be left out
    kArgChar = 1,     // a single character, or an @Drive or @Byte variable: uint8_t
    kArgWord = 2,     // an integer expression 0-65,535: uint16_t
    kArgText = 5,     // a quoted string or an @QString variable: char*, a new registered copy
    kArgLong = 7,     // an integer expression: int32_t
};

struct ArgSlot {
    ArgType type;
    void* target;
};

constexpr ArgSlot arg_optional() {
    return {kArgOptional, nullptr};
}
inline ArgSlot arg_char(uint8_t& target) {
    return {kArgChar, &target};
}
inline ArgSlot arg_word(uint16_t& target) {
    return {kArgWord, &target};
}
inline ArgSlot arg_text(char*& target) {
    return {kArgText, &target};
}
inline ArgSlot arg_long(int32_t& target) {
    return {kArgLong, &target};
}

// Called with the function's name still in token_text. Targets of arguments that are left out keep
// what the caller put there. Returns the number of arguments read.
int get_args(Project& project, DosHandle handle, const ArgSlot* slots, size_t count);
inline int get_args(Project& project, DosHandle handle, std::initializer_list<ArgSlot> slots) {
    return get_args(project, handle, slots.begin(), slots.size());
}

// A name that may stand alone or take an empty list: "()" is read only when a "(" comes next.
void get_optional_empty_args(Project& project, DosHandle handle);
