// The command-line reader: variable expansion, redirection and pipes, the command's name and tail.
#include "platform/shell/command_line.h"

#include "platform/dos/dos.h"
#include "platform/shell/batch_file.h"
#include "platform/shell/commands.h"

#include <cctype>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A redirection's file name: after blanks, up to a blank or another redirection.
std::string take_target(const std::string& text, size_t& i) {
    while (i < text.size() && is_blank(text[i])) ++i;
    std::string name;
    bool quoted = false;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (is_blank(c) || c == '<' || c == '>' || c == '|'))
            break;
        else
            name.push_back(c);
        ++i;
    }
    return name;
}

// Where the command name ends: at a blank, a switch or another separator. A name that begins with an
// internal command followed by '.' or '\\' ("CD\\DOS", "ECHO.") ends after the command.
size_t command_name_end(const std::string& text) {
    size_t end = 0;
    while (end < text.size()) {
        char c = text[end];
        if (is_blank(c) || c == '/' || c == ',' || c == ';' || c == '=' || c == '+' || c == '"') break;
        ++end;
    }
    std::string upper;
    for (size_t i = 0; i < end; ++i)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
    if (find_command(upper)) return end;
    for (size_t i = 1; i < end; ++i)
        if ((text[i] == '.' || text[i] == '\\') && find_command(upper.substr(0, i))) return i;
    return end;
}

// One command of a pipe: its redirections taken out, the rest split into name and tail.
bool read_part(const std::string& text, CommandPart& part, std::string& error) {
    std::string rest;
    bool quoted = false;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '<' && c != '>')) {
            rest.push_back(c);
            ++i;
            continue;
        }
        bool output = c == '>';
        bool append = output && i + 1 < text.size() && text[i + 1] == '>';
        i += append ? 2 : 1;
        std::string target = take_target(text, i);
        if (target.empty()) {
            error = "Syntax error";
            return false;
        }
        if (output) {
            part.output = target;
            part.append = append;
        } else {
            part.input = target;
        }
    }
    size_t start = 0;
    while (start < rest.size() && (is_blank(rest[start]) || rest[start] == ',' || rest[start] == ';' ||
                                   rest[start] == '=')) // DOS skips these before a command
        ++start;
    rest = rest.substr(start); // trailing blanks stay: ECHO writes them, a program's tail holds them
    size_t end = command_name_end(rest);
    part.name = rest.substr(0, end);
    part.tail = rest.substr(end);
    return true;
}

bool env_name_char(char c) {
    return c != '%' && c != '=' && !is_blank(c) && c != '\0';
}

} // namespace

std::string expand_line(const std::string& line, const BatchFile* batch) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        if (batch && i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
            out += batch_arg(*batch, line[i + 1] - '0');
            ++i;
            continue;
        }
        size_t close = line.find('%', i + 1);
        if (close == std::string::npos) {
            if (!batch) out.push_back(c); // a lone % in a batch file is dropped
            continue;
        }
        std::string name = line.substr(i + 1, close - i - 1);
        bool plain = !name.empty();
        for (char n : name) plain = plain && env_name_char(n);
        std::string upper;
        for (char n : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(n))));
        const char* value = plain ? dos_getenv(upper.c_str()) : nullptr;
        if (value) {
            out += value;
            i = close;
        } else if (batch) {
            i = close;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

CommandLine parse_command_line(const std::string& line) {
    CommandLine result;
    size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    if (start < line.size() && line[start] == '@') {
        result.quiet = true;
        ++start;
    }
    std::vector<std::string> pieces(1);
    bool quoted = false;
    for (size_t i = start; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted)
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    for (const std::string& piece : pieces) {
        CommandPart part;
        if (!read_part(piece, part, result.error)) {
            result.parts.clear();
            return result;
        }
        if (part.name.empty() && pieces.size() > 1) {
            result.error = "Syntax error";
            result.parts.clear();
            return result;
        }
        result.parts.push_back(part);
    }
    return result;
}
