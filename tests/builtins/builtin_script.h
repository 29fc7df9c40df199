// Test support for the built-ins: scripts compiled by the real compiler against the real built-in
// table, on a machine whose C: is a scratch directory. A script declares @NUM (integer), @TEXT and
// @CHAR (byte) to take results; each run starts from fresh built-ins.
#pragma once

#include "builtins/create_builtins.h"
#include "script/compiler_support.h"

class BuiltinScript : public CompilerTest {
  protected:
    // The script's first lines: the header line is line 1, these are 2 and 3.
    static constexpr const char* kPrologue =
        "@DefineProject @OutDrive = C @SubDir = \"\\\\APP\" @Name = \"App\" @Version = \"1\" @EndProject\r\n"
        "@DefineVars @Integer @NUM @QString @TEXT @Byte @CHAR @EndVars\r\n";
    static constexpr unsigned kFirstBodyLine = 4;

    void SetUp() override {
        CompilerTest::SetUp();
        fresh_builtins();
    }

    // A machine from a profile's text ("@" stands for the scratch directory), C: included.
    void boot(std::string profile) {
        profile += "\n[drives]\nwrite_behind = false\n"; // what the script made is on the host at once
        for (size_t at; (at = profile.find('@')) != std::string::npos;) profile.replace(at, 1, dir.path);
        std::string error;
        ASSERT_TRUE(machine_load_from_text(profile.c_str(), "pc.toml", error)) << error;
        scan_drives();
    }

    void fresh_builtins() {
        start_ui(); // releases every block of the run before
        reset_script_state();
        next_case();
        reset_compiler_state();
        variable_table = VariableTable{};
        create_builtins(project, 'C', "\\");
        set_var_text(*find_var("@SCRIPTFILE"), "C:\\S.TXT");
    }

    // Runs the prologue and the body; how it ended (status -1 when the script ran to its end).
    // box: the window whose lines are kept (the error box unless named).
    Stop run(const std::string& body, int box = -1) {
        fresh_builtins();
        return stop_of([&] { compile_script(kPrologue + body); }, box);
    }

    // Runs a body that must not stop the run.
    void run_clean(const std::string& body) {
        Stop s = run(body);
        EXPECT_EQ(s.status, -1) << body << ::testing::PrintToString(s.lines);
    }

    int32_t n() { return find_var("@NUM")->int_value; }
    std::string s() {
        const char* text = find_var("@TEXT")->text;
        return text ? text : "(none)";
    }
    int b() { return find_var("@CHAR")->char_value; }
};
