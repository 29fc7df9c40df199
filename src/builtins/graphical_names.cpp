// The names kept for scripts written for a graphical system. There is none here: each reads its
// arguments, so that a wrong call is reported as for any built-in, and does nothing else.
#include "builtins/action_functions.h"
#include "builtins/builtin_args.h"
#include "script/arguments.h"

namespace {

// @TEXTFORMAT keeps its number, though nothing reads it.
int32_t text_format = 0;

// Reads the texts and numbers of one call and drops them.
struct DroppedArgs {
    // The slots start as null because a call may leave out optional texts, and the destructor
    // hands over all four whether they were filled or not.
    char* texts[4] = {};
    int32_t longs[5] = {};
    uint16_t words[3] = {};
    // Frees the texts when the handler returns, so a handler has no release of its own to make. A
    // handler that kept one of these pointers would be left with freed memory.
    ~DroppedArgs() {
        for (char*& t : texts) release_text(t);
    }
};

} // namespace

void b_textformat(Project& project, DosHandle handle, Variable&) {
    // The variable outlives the call, so the number given last is still there at the next one.
    get_args(project, handle, {arg_long(text_format)});
}

void b_backgroundmode(Project& project, DosHandle handle, Variable&) {
    DroppedArgs a;
    // The number before arg_optional must be given; the two after it may be left out. The handler
    // sets no result.
    get_args(project, handle,
             {arg_long(a.longs[0]), arg_optional(), arg_long(a.longs[1]), arg_long(a.longs[2])});
}

void b_rgb(Project& project, DosHandle handle, Variable& self) {
    DroppedArgs a;
    get_args(project, handle, {arg_long(a.longs[0]), arg_long(a.longs[1]), arg_long(a.longs[2])});
    self.int_value = 0;
}

void b_dlgctrlsize(Project& project, DosHandle handle, Variable&) {
    DroppedArgs a;
    get_args(project, handle,
             {arg_long(a.longs[0]), arg_long(a.longs[1]), arg_long(a.longs[2]), arg_long(a.longs[3]),
              arg_long(a.longs[4])});
}

namespace {

// Shared by the two exit built-ins that take a number. With the marker first, the number may be
// left out; the result is 0 either way.
void optional_number(Project& project, DosHandle handle, Variable& self) {
    DroppedArgs a;
    get_args(project, handle, {arg_optional(), arg_long(a.longs[0])});
    self.int_value = 0;
}

// Shared by the built-ins that take one text, which must be given as no optional marker precedes
// it. The text is freed on return and the result is 0.
void one_text(Project& project, DosHandle handle, Variable& self) {
    DroppedArgs a;
    get_args(project, handle, {arg_text(a.texts[0])});
    self.int_value = 0;
}

} // namespace

void b_windowsexit(Project& project, DosHandle handle, Variable& self) {
    optional_number(project, handle, self);
}
void b_winexit(Project& project, DosHandle handle, Variable& self) {
    optional_number(project, handle, self);
}
void b_windowsexitexec(Project& project, DosHandle handle, Variable& self) {
    one_text(project, handle, self);
}
void b_winexitexec(Project& project, DosHandle handle, Variable& self) {
    one_text(project, handle, self);
}
void b_addfont(Project& project, DosHandle handle, Variable& self) {
    one_text(project, handle, self);
}
void b_removefont(Project& project, DosHandle handle, Variable& self) {
    one_text(project, handle, self);
}
void b_programmanager(Project& project, DosHandle handle, Variable& self) {
    one_text(project, handle, self);
}

void b_setini(Project& project, DosHandle handle, Variable& self) {
    DroppedArgs a;
    // Two texts are required and two may follow, which uses all four slots of DroppedArgs; a fifth
    // text would need a larger array.
    get_args(project, handle,
             {arg_text(a.texts[0]), arg_text(a.texts[1]), arg_optional(), arg_text(a.texts[2]),
              arg_text(a.texts[3])});
    self.int_value = 0;
}

void b_getini(Project& project, DosHandle handle, Variable& self) {
    DroppedArgs a;
    get_args(project, handle,
             {arg_text(a.texts[0]), arg_text(a.texts[1]), arg_optional(), arg_text(a.texts[2])});
    // This built-in yields a text, so the result goes through set_var_text and not int_value. The
    // optional third text has no influence on it.
    set_var_text(self, "");
}

void b_winscreencaps(Project& project, DosHandle handle, Variable& self) {
    DroppedArgs a;
    get_args(project, handle, {arg_word(a.words[0])});
    self.int_value = 0;
}

void b_winexec(Project& project, DosHandle handle, Variable& self) {
    DroppedArgs a;
    // The order of the list is the order in the script: text, word, long, word. All of them are
    // optional, since the marker comes first.
    get_args(project, handle,
             {arg_optional(), arg_text(a.texts[0]), arg_word(a.words[0]), arg_long(a.longs[0]),
              arg_word(a.words[1])});
    self.int_value = 0;
}
