// Test support for the compiler: a script with its header line on the scratch drive, the variables the
// compiler reads, and a project block that takes assignments only (the real one is tested on its own).
#pragma once

#include "script/assign.h"
#include "script/compiler.h"
#include "script/expressions.h"
#include "script/keywords.h"
#include "script_support.h"
#include "ui/reports.h"

#include <cstdio>

inline bool assignments_block(DosHandle handle, Project& project, int closing) {
    for (;;) {
        int code = get_token(handle, project, 1);
        if (code == closing) return false;
        if (code == kTokGoto) {
            unget_token(code);
            return true;
        }
        if (assign(handle, project, code) || conditional(handle, project, code)) continue;
        report_unexpected(code);
    }
}
inline bool project_block(DosHandle handle, Project& project) {
    return assignments_block(handle, project, kTokEndProject);
}
inline bool disk_block(DosHandle handle, Project& project) {
    return assignments_block(handle, project, kTokEndDisk);
}

class CompilerTest : public ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        declare_run_variables();
    }

    void declare_run_variables() {
        project.outdrive_var = insert_var(project, "@OUTDRIVE", kVarDrive, 0);
        project.name_var = insert_var(project, "@NAME", kVarQString, 0);
        set_var_text(*project.name_var, "Demo");
        insert_var(project, "@IMMEDIATE", kVarInteger, 0);
        insert_var(project, "@COUNT", kVarInteger, 0);
        set_block_handler(kTokDefineProject, project_block);
        set_block_handler(kTokDefineDisk, disk_block);
    }

    // A fresh run for the next case of a table.
    void next_run() {
        next_case();
        reset_compiler_state();
        // Labels are variables: a new table, so that no case finds the labels of the one before.
        variable_table = VariableTable{};
        insert_var(project, "@SCRIPTFILE", kVarQString, kVarReadOnly);
        set_var_text(*find_var("@SCRIPTFILE"), "C:\\S.TXT");
        insert_var(project, "SIMULATE", kVarInteger, 0);
        declare_run_variables();
    }

    static std::string with_header(const std::string& script) {
        char line[32];
        std::snprintf(line, sizeof line, "@ScriptSize %05zu\n\r", script.size() + 19);
        return line + script;
    }

    // Compiles the script (header added) followed by the library bytes.
    void compile_script(const std::string& script, const std::string& library = "RR") {
        open_script(with_header(script) + library);
        compile(handle, project);
    }

    // Compiles a script that must not stop the run; the keys are what the script waits for.
    void compile_clean(const std::string& script) {
        Stop s;
        s.status = run_to_exit([&] { compile_script(script); });
        if (s.status != -1 && !key_waits().empty()) {
            for (const ShownBox& b : key_waits().back().boxes)
                s.lines.insert(s.lines.end(), b.lines.begin(), b.lines.end());
        }
        EXPECT_EQ(s.status, -1) << script << ::testing::PrintToString(s.lines);
    }

    int32_t count() { return find_var("@COUNT")->int_value; }
};
