// The batch-file reader: one line at a time through DOS, labels found by reading from the top.
#include "platform/shell/batch_file.h"

#include "platform/dos/dos.h"

#include <cctype>

namespace {

// COMMAND.COM reads at most this much of a line; the rest of it is skipped.
constexpr size_t kMaxLine = 127;

// The line at offset; next is where the one after it starts. False at the end of the file.
bool read_at(DosHandle h, uint32_t offset, std::string& line, uint32_t& next, bool& failed) {
    line.clear();
    failed = false;
    uint32_t pos = 0;
    if (dos_seek(h, static_cast<int32_t>(offset), kSeekSet, pos) != DosError::None) {
        failed = true;
        return false;
    }
    // next counts the bytes consumed, not those read into the buffer, which usually reach past the
    // line. From offset 0, "@echo" with CR and LF gives next = 7; bytes cut off beyond kMaxLine
    // count too.
    next = offset;
    bool any = false;
    char buffer[256];
    for (;;) {
        uint16_t got = 0;
        if (dos_read(h, buffer, sizeof buffer, got) != DosError::None) {
            failed = true;
            return false;
        }
        // At the end of the file, a last line without a newline is still returned; with nothing
        // read there is no line.
        if (got == 0) return any;
        for (uint16_t i = 0; i < got; ++i) {
            char c = buffer[i];
            // The Ctrl-Z is not counted in next, so the following call meets it again at once and
            // reports the end.
            if (c == 0x1A) return any; // Ctrl-Z: the end of a DOS text file
            any = true;
            ++next;
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            if (line.size() < kMaxLine) line.push_back(c);
        }
    }
}

// The form in which labels are compared: leading blanks and colons dropped, upper case, cut at a
// separator or after eight characters. Thus ":install now" gives "INSTALL", and ":installation"
// and "INSTALLA" are the same label.
std::string label_key(const std::string& text) {
    size_t start = text.find_first_not_of(" \t:");
    std::string key;
    for (size_t i = start == std::string::npos ? text.size() : start; i < text.size() && key.size() < 8;
         ++i) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=') break;
        key.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return key;
}

} // namespace

// The file is opened and closed again for each line, so only batch.offset carries the position
// between calls. It moves on only when a line was read; at the end or on a failure it stays.
BatchRead batch_read_line(BatchFile& batch, std::string& line) {
    DosHandle h = kNoHandle;
    if (dos_open(batch.path.c_str(), kOpenRead, h) != DosError::None) return BatchRead::Missing;
    uint32_t next = batch.offset;
    bool failed = false;
    bool got = read_at(h, batch.offset, line, next, failed);
    dos_close(h);
    if (failed) return BatchRead::Missing;
    if (!got) return BatchRead::End;
    batch.offset = next;
    return BatchRead::Line;
}

bool batch_goto(BatchFile& batch, const std::string& label) {
    std::string wanted = label_key(label);
    DosHandle h = kNoHandle;
    if (dos_open(batch.path.c_str(), kOpenRead, h) != DosError::None) return false;
    uint32_t offset = 0, next = 0;
    std::string line;
    bool failed = false, found = false;
    while (read_at(h, offset, line, next, failed)) {
        // Moved on before the test, so that on a match offset is already the line after the label,
        // where the batch continues.
        offset = next;
        size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line[start] == ':' && label_key(line.substr(start)) == wanted) {
            found = true;
            break;
        }
    }
    dos_close(h);
    // An unknown label or a failed read leaves the batch where it was. Of several equal labels the
    // first in the file wins.
    if (found) batch.offset = offset;
    return found;
}

std::string batch_arg(const BatchFile& batch, int n) {
    // With shift 1, argument 1 is args[2]; an index past the last argument gives an empty string.
    size_t index = batch.shift + static_cast<size_t>(n);
    return index < batch.args.size() ? batch.args[index] : "";
}

std::vector<std::string> batch_split(const std::string& tail) {
    std::vector<std::string> out;
    std::string word;
    // have marks a word begun, so a run of separators yields no empty words: a,,b gives a and b.
    // Quotes stay in the word and protect separators; one left open takes the rest of the tail.
    bool quoted = false, have = false;
    for (char c : tail) {
        bool separator = c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
        if (!quoted && separator) {
            if (have) out.push_back(word);
            word.clear();
            have = false;
            continue;
        }
        if (c == '"') quoted = !quoted;
        word.push_back(c);
        have = true;
    }
    if (have) out.push_back(word);
    return out;
}
