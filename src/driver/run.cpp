#include "driver/run.h"

#include "builtins/create_builtins.h"
#include "runtime/check_mode.h"
#include "script/check_script.h"

#include "driver/buffers.h"
#include "driver/dry_run.h"
#include "driver/start_directory.h"
#include "driver/switches.h"
#include "driver/uninstall.h"
#include "driver/usage.h"
#include "driver/version.h"
#include "install/install.h"
#include "platform/front/frontend.h"
#include "platform/machine/answers_file.h"
#include "platform/machine/check_report.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_log.h"
#include "platform/machine/run_options.h"
#include "records/project.h"
#include "runtime/alloc.h"
#include "runtime/critical_error.h"
#include "runtime/exit_hooks.h"
#include "runtime/run_failure.h"
#include "runtime/run_record.h"
#include "script/compiler.h"
#include "script/finish.h"
#include "script/script_file.h"
#include "script/variables.h"
#include "sysfiles/startup_editors.h"
#include "ui/answers.h"
#include "ui/break_handler.h"
#include "ui/frame.h"
#include "ui/reports.h"
#include "ui/screen.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

RunState run_state{nullptr, nullptr, nullptr, kNoHandle, false, 0x1F};

namespace {

void first_exit_hook() {}

// A wrong answers file is refused as a wrong profile is, before anything runs.
void answers_or_stop() {
    std::string error;
    if (answers_start(error)) return;
    std::fprintf(stderr, "%s\n", error.c_str());
    note_failure(error.c_str(), 0, true);
    std::fflush(stderr);
    end_process(2);
}

// A record that cannot be written is refused before anything is installed, as a wrong setting is.
void record_or_stop() {
    std::string error;
    if (run_log_start(error)) return;
    std::fprintf(stderr, "%s\n", error.c_str());
    std::fflush(stderr);
    end_process(2);
}

bool machine_or_stop() {
    std::string error;
    if (machine_start(error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    note_failure(error.c_str(), 0, true);
    std::fflush(stderr);
    end_process(2);
}

char* keep_program_path() {
    const char* path = dos_program_path();
    if (!path || !has_drive_and_directory(path)) return nullptr;
    char* kept = nullptr;
    EMemCalloc(&kept, 1, static_cast<uint16_t>(std::strlen(path) + 1),
               "main: Insufficient Memory To Execute Installation Process");
    std::strcpy(kept, path);
    return kept;
}

// A check reads the closing block too, then reports what only the whole script shows; it installs
// nothing.
[[noreturn]] void end_check(RunState& run) {
    run_finish(run.script, *run.project, codec_close);
    check_script_end();
    check_report_line("end\t" + std::to_string(check_state.problems));
    end_process(check_state.problems ? 1 : 0);
}

} // namespace

bool has_drive_and_directory(const char* path) {
    bool drive = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    const char* rest = drive ? path + 2 : path;
    bool directory = std::strchr(rest, '\\') || std::strchr(rest, '/');
    return drive && directory;
}

int pakvero_main(int argc, char** argv) {
    RunState& run = run_state;
    run = RunState{nullptr, nullptr, nullptr, kNoHandle, false, 0x1F};
    add_exit_hook(first_exit_hook);
    set_codec_closer(codec_close);

    Switches switches = read_switches(argc, argv);
    if (switches.help) show_usage();
    if (switches.short_version) show_short_version();
    if (switches.version) show_version();
    run.low_memory = switches.low_memory;
    if (switches.missing) {
        std::fprintf(stderr, "%s needs a value (see --help)\n", switches.missing);
        end_process(2);
    }
    run_options_start();
    if (switches.dry_run) run_options.dry_run = true;
    if (switches.strict_answers) run_options.strict_answers = true;

    // A malformed machine profile or drive map is refused before anything runs.
    machine_or_stop();
    if (switches.uninstall) end_process(uninstall_from_record(switches.uninstall, run_options.dry_run));
    answers_or_stop();
    record_or_stop();
    // A check installs and starts nothing of itself: it needs no overlay.
    if (run_options.dry_run && !check_requested()) {
        start_dry_run();
        // Marked, so that no uninstall takes its files for ones it put there.
        record_event("start", {dos_field("program", dos_program_path()), flag_field("dry_run", true)});
    } else {
        record_event("start", {dos_field("program", dos_program_path())});
    }
    // The first line is where a full disk shows.
    if (run_log_failed()) end_process(2);
    // The terminal or the key script, once the profile has said what the PC's screen is.
    frontend_start();
    check_state = CheckState{};
    check_state.active = check_requested();

    run.program_path = keep_program_path();
    run.start_directory = read_start_directory();

    EMemCalloc(&run.project, 1, sizeof(Project), "main");
    the_project = run.project;
    add_exit_hook(EMemFreeAll);

    vinit(switches.video_word);
    add_exit_hook(restore_screen);
    run.banner_attr = screen().mono ? 0x0F : 0x1F;

    install_handlers();

    create_builtins(*run.project, run.start_directory[0], std::strchr(run.start_directory, '\\'));
    draw_frame();
    // Under DOS 2 the program cannot know its own path and assumes its combined name.
    bool path_known = dos_version().major >= 3 && run.program_path;
    run.script = open_data(*run.project, path_known ? run.program_path : nullptr);

    init(run.low_memory);

    set_reading_script(true);
    compile(run.script, *run.project);
    set_reading_script(false);
    if (check_state.active) end_check(run);
    check_strict_answers();
    if (get_var(*run.project, "@IMMEDIATE")->int_value == 0)
        show_installing_notice(*run.project, run.banner_attr);
    if (run.project->disks) {
        set_install_input(run.script, compiler_state.script_end);
        install(*run.project);
        // The phase closes the combined file once it has read the library; the closing block reopens it.
        if (install_input() != run.script) run.script = kNoHandle;
    }
    if (run.project->autoexec_changes) edit_autoexec(*run.project);
    if (run.project->config_changes) edit_config(*run.project);
    set_reading_script(true);
    run_finish(run.script, *run.project, codec_close);
    set_reading_script(false);

    if (run.script != kNoHandle) {
        dos_close(run.script);
        run.script = kNoHandle;
    }
    exit_program();
}
