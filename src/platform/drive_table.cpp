#include "platform/drive_table.h"

#include "platform/drive.h"
#include "platform/handle_table.h"
#include "platform/machine.h"
#include "platform/search_table.h"

void drive_table_boot(DosState& s) {
    const MachineProfile& m = machine();
    for (auto& d : s.drives) d.reset();
    for (auto& dir : s.cwd) dir = "\\";
    s.current_drive = static_cast<uint8_t>(m.start_drive - 'A');
    s.cwd[s.current_drive] = m.start_dir.empty() ? "\\" : m.start_dir;
    s.verify = m.verify;
    s.environment.clear();
    for (const std::string& entry : m.environment)
        s.environment.push_back(std::make_unique<std::string>(entry));
}
