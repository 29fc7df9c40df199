// The variable table: every named value of the run (built-ins, declared variables, labels) in one
// 211-chain hash table. Records are never removed.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstdint>

// Type codes.
constexpr uint16_t kVarAction = 1;  // built-in function without a value
constexpr uint16_t kVarInteger = 2; // int_value
constexpr uint16_t kVarQString = 3; // text
constexpr uint16_t kVarDir = 4;     // text
constexpr uint16_t kVarDrive = 5;   // char_value, upper case
constexpr uint16_t kVarLabel = 6;   // int_value, char_value, line, allowance
constexpr uint16_t kVarByte = 7;    // char_value

// Flag bits.
constexpr uint8_t kVarFunction = 1;    // an evaluating look-up calls the handler first
constexpr uint8_t kVarReadOnly = 2;    // the assignment refuses it
constexpr uint8_t kVarSimSettable = 4; // ... unless SIMULATE is non-zero

struct Variable;
// Called with the record at the moment its name has been read: reads its own arguments, does its
// work, stores its result in the field of the record's type. May clear kVarFunction to keep the value.
using VariableHandler = void (*)(Project& project, DosHandle handle, Variable& self);

struct Variable {
    uint16_t type;
    char* name; // upper case, with its "@" when it has one; owned
    int32_t int_value;
    uint8_t char_value;
    uint32_t line;     // labels: the reader's line counter at the label
    int32_t allowance; // labels: the reader's remaining-byte allowance at the label
    char* text;        // owned; freed when replaced
    VariableHandler handler;
    uint8_t flags;
    Variable* next; // same chain
};

constexpr int kVariableBuckets = 211;

struct VariableTable {
    Variable* heads[kVariableBuckets];
};
extern VariableTable variable_table;

uint16_t variable_hash(const char* name);
Variable* insert_var(Project& project, const char* name, uint16_t type, uint8_t flags);
Variable* register_builtin(Project& project, const char* name, uint16_t type, VariableHandler handler);
Variable* find_var(const char* name);
Variable* lookup_var(Project& project, DosHandle handle, const char* name, int evaluate);
Variable* get_var(Project& project, const char* name);

// Replaces the record's text by an owned copy of text.
void set_var_text(Variable& var, const char* text);

// The @DefineVars block, after its opening keyword. Returns true when it stopped at @Goto, which it
// has pushed back as the next token (the compiler then keeps its open block).
bool declare_block(DosHandle handle, Project& project);
