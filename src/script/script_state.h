// The script layer's program-wide records, in one place for the tests that start a run afresh.
#pragma once

// Forgets every buffer, record and pending token of the reader, lexer, string readers, variable table,
// open_data and the expression evaluator. Releasing the blocks is the allocator's business
// (EMemFreeAll), done before this.
void reset_script_state();
