/*
 * Puts the script layer's shared records back to their starting values by assigning empty ones.
 * Pointers in them are dropped, not freed, and the string buffers are allocated again at their
 * next use.
 */
#include "script/script_state.h"

#include "script/compiler.h"
#include "script/disk_state.h"
#include "script/expressions.h"
#include "script/input_list.h"
#include "script/input_subdir.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/script_file.h"
#include "script/strings.h"
#include "script/variables.h"

void reset_script_state() {
    script_reader = ReaderState{};
    // Works on the emptied record, so it has to follow the assignment.
    reader_prepare(script_reader);
    lexer = LexerState{};
    string_buffers = StringBuffers{};
    arg_save_area = ArgSaveArea{};
    variable_table = VariableTable{};
    open_data_state = OpenDataState{};
    set_selection_queries(SelectionQueries{});
    set_operand_hook(nullptr);
    reset_compiler_state();
    reset_disk_state();
    trim_dir_reset();
    selection_centre = SelectionCentre{};
}
