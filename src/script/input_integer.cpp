/*
 * Asks for a whole number and stores it in the variable the block names. The field opens with the
 * variable's present value unless @Default replaces it, and the final text is converted back by
 * answer_value. A @Goto out of the body leaves the variable unchanged.
 */
#include "script/blocks.h"
#include "script/input_body.h"
#include "script/input_text.h"
#include "script/lexer.h"
#include "script/reader.h"
#include "script/strings.h"
#include "script/variables.h"
#include "ui/edit_line.h"
#include "ui/screen.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int kNumberField = 17; // characters

// The decimal value of the answer, 0 when it holds none; digits beyond 32 bits wrap.
int32_t answer_value(const char* text) {
    while (is_white(static_cast<unsigned char>(*text))) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint32_t value = 0;
    // Stops at the first character that is not a digit, so "12a" gives 12. An answer of 4294967297
    // wraps to 1.
    for (; is_digit(static_cast<unsigned char>(*text)); ++text) value = value * 10 + uint32_t(*text - '0');
    // Negating while still unsigned lets "-2147483648" through without signed overflow.
    return int32_t(negative ? 0u - value : value);
}

} // namespace

bool get_integer(DosHandle handle, Project& project) {
    Variable* target = named_target(handle, project, kVarInteger, "a integer variable name");
    char prompt[kPromptMax + 1] = "Enter number:";
    int32_t value = target->int_value;
    for (;;) {
        int code = body_token(handle, project);
        if (code == kTokEndInteger) break;
        if (code == kTokPrompt) {
            read_item_text(handle, project, prompt, kPromptMax);
        } else if (code == kTokDefault) {
            expect_text(handle, "=");
            value = get_number(project, handle, "@Default", kNumberMin, kNumberMax);
        } else if (body_statement(handle, project, code)) {
            return true;
        }
    }
    // The longest 32-bit value, "-2147483648", has 11 characters and fits the field.
    char answer[kNumberField + 1];
    std::snprintf(answer, sizeof answer, "%ld", long(value));
    ask_answer_for(*target, prompt, answer, kNumberField, kClassDigits);
    target->int_value = answer_value(answer);
    clear_window();
    return false;
}
