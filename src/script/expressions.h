// Integer expressions, read straight from the script and computed as they are read, and the
// conditional blocks @If, @ElseIf, @Else, @EndIf.
#pragma once

#include "platform/dos/dos.h"
#include "records/project.h"

#include <cstdint>

constexpr int kLevelOutside = 255;     // an expression started from outside
constexpr int kLevelParenthesis = 254; // inside "(" ... ")"
// Operators, their operands and parentheses may nest this deep; a script beyond it stops the run.
constexpr int kExpressionDepthMax = 400;

int32_t int_expression(Project& project, DosHandle handle);
// Parses an operand and every following operator whose level is below level, with the handle and the
// Project of the expression being read (set by int_expression and parse_if).
int32_t eval_expr(int level);
int32_t expr_operand();

void parse_if(DosHandle handle, Project& project);
void skip_if_block(DosHandle handle, Project& project);
// 1 when code is @If, @ElseIf, @Else or @EndIf and has been handled, 0 otherwise.
int conditional(DosHandle handle, Project& project, int code);

// The group and option sets answer the selection tests [= and [!. Until they are given, nothing is
// selected.
struct SelectionQueries {
    int (*group_selected)(Project& project, uint8_t letter); // 1 when the letter's group is selected
    int (*option_set)(Project& project, uint16_t number);    // 1 when the option is set
};
void set_selection_queries(const SelectionQueries& queries);

// Called before every operand is read (the EMS built-ins read the driver's status again there).
void set_operand_hook(void (*hook)());
