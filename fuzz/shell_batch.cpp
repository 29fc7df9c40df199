// The command interpreter's readers on any bytes: the data is a batch file, read a line at a time
// through DOS, each line's variables put in and the line cut into commands and redirections, its tail
// split as a program's arguments, and every label looked for. Nothing is run. Whatever the bytes, the
// readers end, and every line and label stays within what the file holds.
#include "fuzz_machine.h"
#include "platform/shell/batch_file.h"
#include "platform/shell/command_line.h"
#include "platform/shell/program_args.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string host = fuzz_drive() + "/FUZZ.BAT";
    FILE* f = std::fopen(host.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    BatchFile batch;
    batch.path = "C:\\FUZZ.BAT";
    batch.args = {"FUZZ.BAT", "one", "%two%", "\"three four\""};
    std::string line;
    size_t lines = 0;
    for (BatchRead read = batch_read_line(batch, line); read == BatchRead::Line;
         read = batch_read_line(batch, line)) {
        if (++lines > size + 1 || line.size() > 127 || batch.offset > size) std::abort();
        std::string expanded = expand_line(line, &batch);
        CommandLine parsed = parse_command_line(expanded);
        for (const CommandPart& part : parsed.parts) {
            split_tail(part.tail);
            batch_split(part.tail);
        }
        parse_command_line(expand_line(line, nullptr));
        if (!line.empty() && line[0] == ':') {
            BatchFile other = batch;
            if (!batch_goto(other, line) || other.offset > size) std::abort();
        }
    }
    return 0;
}
