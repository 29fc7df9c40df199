/*
 * Splits a semicolon-separated text into pieces and builds a linked list of them in their original
 * order.
 */
#include "script/path_pieces.h"

#include "runtime/alloc.h"

#include <cstring>

bool is_path_char(int c) {
    // Codes from 128 up are refused, unlike in output paths, where 255 is accepted.
    if (c < 0 || c >= 128) return false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::strchr("`:$&#@!%'()-{}_/\\.", c) != nullptr;
}

bool next_piece(const char*& cursor, std::string& piece) {
    while (cursor && *cursor) {
        const char* end = std::strchr(cursor, ';');
        const char* stop = end ? end : cursor + std::strlen(cursor);
        const char* p = cursor;
        // The cursor moves on before the piece is examined, so empty segments cannot stall the
        // loop: " C:\DOS ;;D:\BIN" yields "C:\DOS", then "D:\BIN".
        cursor = end ? end + 1 : stop;
        while (p < stop && !is_path_char(static_cast<unsigned char>(*p))) ++p;
        const char* q = p;
        while (q < stop && is_path_char(static_cast<unsigned char>(*q))) ++q;
        if (q > p) {
            piece.assign(p, q);
            return true;
        }
    }
    return false;
}

SetVar* build_node_list(const char* text) {
    SetVar* var = nullptr;
    EMemCalloc(&var, 1, sizeof(SetVar), "build_node_list: Allocating @Set var");
    std::string piece;
    for (const char* cursor = text; next_piece(cursor, piece);) {
        ValueNode* node = nullptr;
        EMemCalloc(&node, 1, sizeof(ValueNode), "build_node_list: Allocating node for @Set var");
        __EMemPerm(&node->text, piece.c_str());
        // Appending at last keeps the order; a text without pieces leaves first and last null.
        if (var->last)
            var->last->next = node;
        else
            var->first = node;
        var->last = node;
    }
    return var;
}
