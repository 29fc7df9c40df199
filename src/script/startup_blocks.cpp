// @SetAutoexec ... @EndAutoexec and @SetConfig ... @EndConfig: the start-up file changes are only
// recorded here; the editors apply them after the installation.
#include "records/sysfile_changes.h"
#include "runtime/alloc.h"
#include "script/arguments.h"
#include "script/blocks.h"
#include "script/check_script.h"
#include "script/compiler.h"
#include "script/expressions.h"
#include "script/keywords.h"
#include "script/lexer.h"
#include "script/path_pieces.h"
#include "script/reader.h"
#include "script/strings.h"
#include "ui/reports.h"

#include <cstring>
#include <string>

namespace {

// Tests whether text begins with word, which must be given in upper case. Text may go on after it,
// so callers look at the next character themselves. A shorter text fails at its terminator, which
// makes that next character valid to read after a match.
bool same_word(const char* text, const char* word) {
    for (; *word; ++text, ++word)
        if (to_upper(static_cast<unsigned char>(*text)) != *word) return false;
    return true;
}

// The text after @Path or @Verbatim: "=" and a quoted text, or the quoted text alone.
char* quoted_after_keyword(DosHandle handle, Project& project, const char* missing) {
    // skip_white leaves the quote unread, because get_str demands the opening quote itself. The
    // caller owns the text returned.
    if (skip_white(handle) != '"') {
        expect_text(handle, "=");
        if (skip_white(handle) != '"') syntax_expected("%s", missing);
    }
    return get_str(handle, project, 1);
}

// Relies on a null entry after the last one in use. The limits in this file stop at the maximum
// minus one to keep that last entry null.
int count_of(char* const* list) {
    int n = 0;
    while (list[n]) ++n;
    return n;
}

void add_path_nodes(DosHandle handle, Project& project, SysFileChanges& changes) {
    char* text = quoted_after_keyword(handle, project, "a PATH node");
    int n = count_of(changes.path_nodes);
    std::string piece;
    // next_piece refills the same string on each turn, so a piece is copied into its own block
    // before the next is cut. The quoted text can then be freed.
    for (const char* cursor = text; next_piece(cursor, piece);) {
        if (n >= kMaxPathNodes - 1) script_error("Too many PATH directories: at most %d", kMaxPathNodes - 1);
        __EMemPerm(&changes.path_nodes[n++], piece.c_str());
    }
    EMemFree(&text);
}

// Reports without ending the run: add_verbatim then drops the text and the block goes on with its
// next item.
void refuse_long_verbatim() {
    const char* lines[] = {"@Verbatim string too long.",
                           nullptr,
                           "The string must be less than 128 characters long",
                           "(this is due to a limitation in the operating",
                           "system, not in PAKVERO).",
                           nullptr};
    report_lines(lines, 6);
}

void add_verbatim(DosHandle handle, Project& project, SysFileChanges& changes) {
    char* text = quoted_after_keyword(handle, project, "a quoted text string");
    // SET counts as the command when a space or tab follows, so a line that starts with SETUP is
    // accepted. The PATH test below works the same way.
    if (same_word(text, "SET") && (text[3] == ' ' || text[3] == '\t'))
        script_error("Do not use @Verbatim for SET commands; use @SetReplace()");
    if (same_word(text, "PATH") && (text[4] == ' ' || text[4] == '\t'))
        script_error("Do not use @Verbatim for PATH commands; use @Path");
    if (std::strlen(text) > size_t(kMaxStartupLine)) {
        refuse_long_verbatim();
        EMemFree(&text);
        return;
    }
    int n = count_of(changes.verbatim);
    if (n >= kMaxVerbatim - 1) script_error("only 255 %s commands allowed", "@VERBATIM");
    // The list takes over the block that get_str returned, so it is not freed here.
    changes.verbatim[n] = text;
}

void add_set_var(DosHandle handle, Project& project, SysFileChanges& changes, int code) {
    char* name = nullptr;
    char* value = nullptr;
    get_args(project, handle, {arg_text(name), arg_text(value)});
    if (!name || !value) syntax_expected("a variable name and a value");
    // The check for the end of the name limits this to PATH itself; PATHEXT, for instance, passes.
    if (same_word(name, "PATH") && !name[4])
        script_error("Don't use an @Set... on the PATH variable; use @Path instead.");
    SetVar* var = nullptr;
    // A replacement is kept whole in a single node, which takes over the value's block. For append
    // and prepend the value goes through build_node_list, and the original text is freed
    // afterwards.
    if (code == kTokSetReplace) {
        EMemCalloc(&var, 1, sizeof(SetVar), "get_autoexec: Allocating new variable for an @Set... command");
        EMemCalloc(&var->first, 1, sizeof(ValueNode),
                   "get_autoexec: Allocating new node for an @Set... command");
        var->first->text = value;
        var->last = var->first;
    } else {
        var = build_node_list(value);
        EMemFree(&value);
    }
    // The token code is stored as it stands and tells replace, append and prepend apart later.
    var->kind = uint16_t(code);
    var->name = name;
    // Walks to the end of the list so that the variables stay in script order.
    SetVar** tail = &changes.set_vars;
    while (*tail) tail = &(*tail)->next;
    *tail = var;
}

bool is_mode(int code) {
    return code == kTokOverwrite || code == kTokAskOverwrite || code == kTokDiskProto ||
           code == kTokScreenProto;
}

// devices is the caller's running count and the index of the next free slot; set_config starts it
// at 0 after clearing the array.
void add_device(DosHandle handle, Project& project, SysFileChanges& changes, int& devices) {
    expect_text(handle, "=");
    if (skip_white(handle) != '"') syntax_expected("a DEVICE name");
    if (devices >= kMaxDevices - 1) script_error("Too many DEVICE lines: at most %d", kMaxDevices - 1);
    changes.devices[devices++] = get_str(handle, project, 1);
}

// Reads one letter and stores it in upper case; set_config puts 0 there beforehand, which stands
// for no letter given. The end of the script is reported separately because -1 cannot be printed
// as a character.
void set_lastdrive(DosHandle handle, SysFileChanges& changes) {
    expect_text(handle, "=");
    skip_white(handle);
    int c = readch(handle, 1);
    if (!is_letter(c)) {
        if (c == -1) report_unexpected(kTokEnd);
        syntax_unexpected("%c as a parameter to %s", c, keyword_text(kTokLastDrive));
    }
    changes.lastdrive = uint8_t(to_upper(c));
}

// The items both blocks take: @Terse, the modes, @Goto and the @If family; anything else is not
// expected. True when the block ends at a @Goto.
bool shared_item(DosHandle handle, Project& project, SysFileChanges& changes, int code) {
    if (code == kTokTerse) {
        changes.flags &= uint8_t(~kChangesVerbose);
    } else if (is_mode(code)) {
        // A later mode replaces an earlier one, so the last in the block counts.
        changes.mode = uint16_t(code);
    } else if (code == kTokGoto) {
        // When block_goto returns false the block simply continues with the next item.
        if (block_goto(handle)) return true;
    } else if (!conditional(handle, project, code)) {
        report_unexpected(code);
    }
    return false;
}

} // namespace

// Returns false at @EndAutoexec and true when a @Goto ends the block. A second block starts from
// nothing: the earlier record is released and a zeroed one takes its place.
bool set_autoexec(DosHandle handle, Project& project) {
    if (project.autoexec_changes) EMemFree(&project.autoexec_changes);
    EMemCalloc(&project.autoexec_changes, 1, sizeof(SysFileChanges), "get_autoexec 1");
    SysFileChanges& changes = *project.autoexec_changes;
    changes.mode = kTokScreenProto;
    changes.flags = kChangesVerbose;
    // Local to this call, so the limit of one @Path applies to a single block.
    bool have_path = false;
    for (;;) {
        int code = get_token(handle, project, 1);
        switch (code) {
        case kTokPath:
            if (have_path) script_error("only 1 PATH command allowed");
            have_path = true;
            add_path_nodes(handle, project, changes);
            break;
        case kTokVerbatim: add_verbatim(handle, project, changes); break;
        case kTokSetReplace:
        case kTokSetAppend:
        case kTokSetPrepend: add_set_var(handle, project, changes, code); break;
        case kTokEndAutoexec: return false;
        default:
            if (shared_item(handle, project, changes, code)) return true;
        }
    }
}

bool set_config(DosHandle handle, Project& project) {
    // Unlike the other block, this one keeps an existing record. The fields set below start
    // afresh, while files and buffers keep the values of an earlier block until they are given
    // again.
    if (!project.config_changes)
        EMemCalloc(&project.config_changes, 1, sizeof(SysFileChanges), "get_config 1");
    SysFileChanges& changes = *project.config_changes;
    changes.lastdrive = 0;
    changes.flags = kChangesVerbose;
    changes.mode = kTokScreenProto;
    std::memset(changes.devices, 0, sizeof changes.devices);
    int devices = 0;
    for (;;) {
        int code = get_token(handle, project, 1);
        switch (code) {
        case kTokFiles:
            expect_text(handle, "=");
            // Both limits fit in 16 bits, so the narrowing keeps the number whole.
            changes.files = uint16_t(get_number(project, handle, "@Files", 8, 255));
            break;
        case kTokBuffers:
            expect_text(handle, "=");
            changes.buffers = uint16_t(get_number(project, handle, "@Buffers", 1, 99));
            break;
        case kTokLastDrive: set_lastdrive(handle, changes); break;
        case kTokDevice: add_device(handle, project, changes, devices); break;
        case kTokEndConfig: return false;
        default:
            if (shared_item(handle, project, changes, code)) return true;
        }
    }
}
