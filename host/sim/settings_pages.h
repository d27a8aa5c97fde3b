// The settings pages the host builds from ROOT/plugins/settings/*.set.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hostsim {

class Console;

struct SettingsRow {
    int code = 0;
    std::vector<std::string> fields;  // the fields after the code
};

struct SettingsPage {
    std::filesystem::path file;
    std::string title;
    std::vector<SettingsRow> rows;
};

class SettingsPages {
  public:
    // Re-reads every .set file of the folder; malformed lines are reported
    // on err, after the program's name, with their file and line and skipped.
    void refresh(const std::filesystem::path& folder, std::string_view program, std::ostream& err);
    // Each page as a person would read it, with the bound variables' values.
    void print(std::ostream& out, Console& console) const;
    const std::vector<SettingsPage>& pages() const { return pages_; }

  private:
    std::vector<SettingsPage> pages_;
};

}  // namespace hostsim
