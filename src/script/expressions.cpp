/*
 * Evaluates integer expressions while reading them, without building a tree. int_expression stores
 * the script handle and project in the shared expr; eval_expr then takes an operand from
 * expr_operand and applies the operators that follow, calling itself for right operands, while
 * expr_operand calls back into it for parentheses and prefix operators. A lower level binds more
 * tightly. A token that ends an expression is pushed back, so the caller finds it as the next
 * token.
 */
#include "script/expressions.h"

#include "script/keywords.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/reports.h"

#include <string>

namespace {

// The expression being read; saved and restored around nested ones (a built-in's arguments).
struct ExpressionState {
    Project* project = nullptr;
    DosHandle handle = kNoHandle;
    int depth = 0;
};
ExpressionState expr;

SelectionQueries selection{};
void (*operand_hook)() = nullptr;

struct Scope {
    ExpressionState saved;
    Scope(Project& project, DosHandle handle) : saved(expr) {
        expr.project = &project;
        expr.handle = handle;
    }
    // The outer handle and project return, but the live depth is kept, so that only Depth objects
    // change the count.
    ~Scope() {
        int depth = expr.depth;
        expr = saved;
        expr.depth = depth;
    }
};

// Every recursion of the evaluator passes through here.
struct Depth {
    Depth() {
        if (++expr.depth > kExpressionDepthMax) {
            // Taken back before the error is raised, because the destructor does not run for an
            // object whose constructor did not finish.
            --expr.depth;
            script_error("Expression nested too deeply");
        }
    }
    ~Depth() { --expr.depth; }
};

int next_token(int substitute = 1) {
    return get_token(expr.handle, *expr.project, substitute);
}

bool same_text_ignoring_case(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (to_upper(static_cast<unsigned char>(a[i])) != to_upper(static_cast<unsigned char>(b[i])))
            return false;
    // Both texts must end together, so "AB" and "ABC" differ.
    return i == a.size() && b[i] == 0;
}

int32_t wrap(uint32_t value) {
    return int32_t(value);
}

// The left operand is the letter code or option number to look up, and the token after the
// operator names the set to search. With no query installed the state is 0, so the negated test
// gives 1.
int32_t selection_test(int op, int32_t value) {
    int code = next_token();
    int state;
    if (code == kTokGroup) {
        if (value < 0 || value > 255) syntax_expected("a letter");
        state = selection.group_selected ? selection.group_selected(*expr.project, uint8_t(value)) : 0;
    } else if (code == kTokOption) {
        if (value < 0 || value > 65535) syntax_expected("a 16-bit integer");
        state = selection.option_set ? selection.option_set(*expr.project, uint16_t(value)) : 0;
    } else {
        syntax_expected("@Group or @Option");
    }
    if (op == kTokNotInSet) return state == 0;
    return state;
}

int32_t combine(int op, int32_t left, int32_t right) {
    // Unsigned copies let overflow wrap, which signed arithmetic leaves undefined: 2147483647 + 1
    // becomes -2147483648.
    uint32_t l = uint32_t(left), r = uint32_t(right);
    switch (op) {
    case kTokStar: return wrap(l * r);
    case kTokSlash:
    case kTokPercent:
        if (right == 0) script_error("attempted division by zero");
        // The one quotient that does not fit wraps, as the 32-bit arithmetic does elsewhere.
        if (left == INT32_MIN && right == -1) return op == kTokSlash ? INT32_MIN : 0;
        return op == kTokSlash ? left / right : left % right;
    case kTokPlus: return wrap(l + r);
    case kTokMinus: return wrap(l - r);
    case kTokLess: return left < right;
    case kTokGreater: return left > right;
    case kTokLessEq: return left <= right;
    case kTokGreaterEq: return left >= right;
    case kTokEqEq: return left == right;
    case kTokNotEq: return left != right;
    case kTokAmp: return wrap(l & r);
    case kTokCaret: return wrap(l ^ r);
    case kTokBar: return wrap(l | r);
    case kTokAndAnd: return left != 0 && right != 0;
    // A nonzero left operand is passed through unchanged: 5 || 0 is 5, while 0 || 5 is 1. Both
    // operands are computed before this call, so nothing is short-circuited and a division by zero
    // on the right still stops the run.
    case kTokOrOr: return left != 0 ? left : right != 0;
    default: return 0;
    }
}

int32_t string_comparison() {
    // Copied at once, because reading the operator and the second string overwrites token_text.
    std::string left = lexer.token_text;
    int op = next_token();
    if (op != kTokEqEq && op != kTokNotEq) syntax_expected("a == or != operator");
    if (next_token() != kTokQString) syntax_expected("a quoted string");
    bool same = same_text_ignoring_case(left, lexer.token_text);
    return op == kTokEqEq ? same : !same;
}

} // namespace

void set_selection_queries(const SelectionQueries& queries) {
    selection = queries;
}
void set_operand_hook(void (*hook)()) {
    operand_hook = hook;
}

int32_t int_expression(Project& project, DosHandle handle) {
    Scope scope(project, handle);
    return eval_expr(kLevelOutside);
}

int32_t expr_operand() {
    Depth depth;
    if (operand_hook) operand_hook();
    int code = next_token();
    switch (code) {
    case kTokName: {
        Variable* var = lookup_var(*expr.project, expr.handle, lexer.token_text, 1);
        if (!var) syntax_unexpected("%s", lexer.token_text);
        if (var->type == kVarInteger) return var->int_value;
        // Drive and byte variables count as their character code; a variable of another type
        // cannot stand in an integer expression.
        if (var->type == kVarDrive || var->type == kVarByte) return var->char_value;
        syntax_unexpected("variable type");
    }
    case kTokNumber: return lexer.token_number;
    case kTokQString: return string_comparison();
    // The cast keeps codes above 127 from turning negative.
    case kTokByte: return static_cast<unsigned char>(lexer.token_text[0]);
    // A leading minus or "!" covers the whole rest of the expression: -@A + 1 is -(@A + 1).
    case kTokMinus: return wrap(0u - uint32_t(eval_expr(kLevelOutside)));
    case kTokBang: return eval_expr(kLevelOutside) == 0;
    case kTokLParen: {
        int32_t value = eval_expr(kLevelParenthesis);
        int close = next_token();
        if (close != kTokRParen) unget_token(close); // a missing ")" is accepted
        return value;
    }
    case kTokQuote: {
        int value = readch(expr.handle, 0);
        expect_text(expr.handle, "'");
        return value;
    }
    case kTokWord:
        // A single letter not followed by another letter stands for its upper-case code, so c
        // gives 67. The rest of the word goes back to the input to be read as the next token.
        if (is_letter(lexer.token_text[0]) && !is_letter(lexer.token_text[1])) {
            unreadstr(lexer.token_text + 1);
            return to_upper(lexer.token_text[0]);
        }
        [[fallthrough]];
    default: syntax_unexpected("%s", lexer.token_text);
    }
}

// Right operands are read at the operator's own level, and an operator of equal level is left to
// the caller, so equal operators group from the left. In 10 - 4 - 3 the inner call reads 4, meets
// the second minus and pushes it back; the outer loop computes 6, then 6 - 3 = 3.
int32_t eval_expr(int level) {
    Depth depth;
    int32_t value = expr_operand();
    for (;;) {
        int code = next_token();
        // These end the expression at every level; the parenthesis or "?" that is waiting for the
        // token reads it again.
        if (code == kTokRParen || code == kTokColon) {
            unget_token(code);
            return value;
        }
        // A comma arrives as a name token whose whole text is ",". It ends the expression too, and
        // is put back as text.
        if (code == kTokName && lexer.token_text[0] == ',' && lexer.token_text[1] == 0) {
            unreadstr(",");
            return value;
        }
        if (code == kTokNumber) syntax_unexpected("number");
        int op_level = operator_level(code);
        if (op_level == 0) syntax_unexpected("%s", lexer.token_text);
        if (op_level >= level) {
            unget_token(code);
            return value;
        }
        if (code == kTokInSet || code == kTokNotInSet) {
            value = selection_test(code, value);
        } else if (code == kTokQuestion) {
            // Both branches are read and computed; the caller gets whatever follows the last one.
            int32_t middle = eval_expr(op_level);
            // The colon stopped the middle branch and was pushed back there, so it must be the
            // next token here.
            if (next_token() != kTokColon)
                syntax_expected("A ':' to finish the ternary operator; got %s", lexer.token_text);
            int32_t last = eval_expr(op_level);
            return value != 0 ? middle : last;
        } else {
            value = combine(code, value, eval_expr(op_level));
        }
    }
}
