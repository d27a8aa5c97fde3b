// [x] pages from every ROOT/plugins/settings/*.set, in file-name order
// [x] buttons, checkboxes, float sliders, colours, texts, separators, same-line
// [x] a page that cannot be read reported with the reason, the others built
// [x] a bad row reported with its file and line and skipped, the page kept
// [ ] other row codes (integer sliders, combo boxes, text inputs, labels)
// [ ] drawing the controls; sim_settings prints what they would show
#include "settings_pages.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <sstream>
#include <string_view>

#include "console.h"
#include "cvar_values.h"
#include "file_reading.h"
#include "utf8_path.h"

namespace hostsim {
namespace {

// The values are the numbers written at the start of a row in the .set files, so they cannot be
// renumbered freely. A new kind needs a case in both parseRow and printRow; until then parseRow
// refuses its number as unknown.
enum RowCode : int {
    kButton = 0,
    kCheckbox = 1,
    kFloatSlider = 4,
    kSameLine = 7,
    kSeparator = 8,
    kText = 9,
    kColour = 13,
};

// Empty fields are kept, so the result has one field more than the line has bars: "a||b" gives
// "a", "" and "b", and an empty line gives one empty field. That lets parseRow check a row by its
// exact count.
std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    while (true) {
        auto bar = line.find('|');
        fields.emplace_back(line.substr(0, bar));
        if (bar == std::string_view::npos) return fields;
        line.remove_prefix(bar + 1);
    }
}

// The whole text must be the number: "4x", " 4", "+4" and an empty text are refused, as is a
// number too large for int. "-1" does parse and is turned away later as an unknown code.
std::optional<int> parseCode(std::string_view text) {
    int code = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return code;
}

// from_chars ignores the locale, so the decimal sign is a point everywhere: "2.5" is read, while
// "2,5" stops at the comma and is refused.
std::optional<float> parseBound(const std::string& text) {
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The row of one line, or what is wrong with it.
std::optional<SettingsRow> parseRow(std::string_view line, std::string* what) {
    // Without this test an empty line would fail in parseCode and be reported as a row code with
    // nothing between the quotes.
    if (line.empty()) {
        *what = "empty line";
        return std::nullopt;
    }
    // Only the first bar is split off here. The rest stays whole until the code is known, since a
    // text row keeps its further bars.
    auto bar = line.find('|');
    std::string_view codeText = line.substr(0, bar);
    auto code = parseCode(codeText);
    if (!code) {
        *what = "not a row code: \"" + std::string(codeText) + "\"";
        return std::nullopt;
    }
    SettingsRow row;
    row.code = *code;
    // "9" and "9|" both leave rest empty. Where the difference matters, bar tells them apart.
    std::string_view rest = bar == std::string_view::npos ? "" : line.substr(bar + 1);

    // Splits the rest and demands an exact count, so a bar inside a label is refused: "1|A|B|x"
    // has three fields after the code where two are due. Fields stored on failure do no harm, as
    // the caller then discards the row.
    auto expectFields = [&](std::size_t count, const char* shape) {
        row.fields = splitFields(rest);
        if (bar == std::string_view::npos || row.fields.size() != count) {
            *what = "row " + std::to_string(row.code) + " takes " + shape;
            return false;
        }
        return true;
    };
    // Reads fields[1] unchecked, so it may run only after expectFields has succeeded; the order
    // around each || below ensures that. The label in fields[0] may be empty.
    auto expectName = [&](const char* kind) {
        if (!row.fields[1].empty()) return true;
        *what = std::string("row ") + std::to_string(row.code) + " has no " + kind;
        return false;
    };

    switch (row.code) {
        case kButton:
            if (!expectFields(2, "label|command") || !expectName("command")) return std::nullopt;
            return row;
        case kCheckbox:
        case kColour:
            if (!expectFields(2, "label|variable") || !expectName("variable")) return std::nullopt;
            return row;
        case kFloatSlider: {
            if (!expectFields(4, "label|variable|lowest|highest") || !expectName("variable")) {
                return std::nullopt;
            }
            // The numbers serve only as a check. The row keeps the bounds as written, and printRow
            // shows that text.
            auto lowest = parseBound(row.fields[2]);
            auto highest = parseBound(row.fields[3]);
            if (!lowest || !highest) {
                *what = "slider range is not two numbers: \"" + row.fields[2] + "\" and \"" +
                        row.fields[3] + "\"";
                return std::nullopt;
            }
            // Equal bounds pass: "1|1" is accepted, "2|1" is not.
            if (*lowest > *highest) {
                *what = "slider range runs backwards: " + row.fields[2] + " to " + row.fields[3];
                return std::nullopt;
            }
            return row;
        }
        case kText:
            // A text may hold bars of its own: all of the rest is the text.
            if (bar == std::string_view::npos) {
                *what = "row 9 takes a text";
                return std::nullopt;
            }
            row.fields = {std::string(rest)};
            return row;
        case kSeparator:
        case kSameLine:
            // "8" and "8|" are both accepted, "8|x" is not.
            if (!rest.empty()) {
                *what = "row " + std::to_string(row.code) + " takes no fields";
                return std::nullopt;
            }
            return row;
        default:
            *what = "unknown row code " + std::to_string(row.code);
            return std::nullopt;
    }
}

// Builds the page locally and appends it only at the end, so a file that cannot be read or has no
// lines adds nothing to pages. A bad row costs just that row.
void readPage(const std::filesystem::path& file, std::string_view program, std::ostream& err,
              std::vector<SettingsPage>& pages) {
    std::string content;
    if (auto reason = readWholeFile(file, &content)) {
        err << program << ": cannot read " << utf8Text(file) << ": " << *reason << '\n';
        return;
    }
    std::istringstream in(content);
    SettingsPage page;
    page.file = file;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Files written on the game's platform end their lines with CR LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first line is the title whatever it holds, even when it is empty or looks like a
        // row. It is counted too, so the numbers in messages match the file's own lines.
        if (number == 1) {
            page.title = line;
            continue;
        }
        std::string what;
        if (auto row = parseRow(line, &what)) {
            page.rows.push_back(std::move(*row));
        } else {
            err << program << ": " << utf8Text(file) << ':' << number << ": " << what << '\n';
        }
    }
    // Only a file with no bytes gets here with 0. A single line break already counts as a line and
    // makes a page with an empty title and no rows.
    if (number == 0) {
        err << program << ": " << utf8Text(file) << ":1: no title\n";
        return;
    }
    pages.push_back(std::move(page));
}

std::string quoted(const std::string& text) {
    return '"' + text + '"';
}

// "bwk_font_size = "2.0"", or a note when nothing of that name is registered.
std::string boundVariable(Console& console, const std::string& name) {
    const CVarRecord* variable = console.findVariable(name);
    // A missing variable is noted in the row, not treated as an error, so a page can be printed
    // before the plugin that registers its variables is loaded.
    if (variable == nullptr) return name + " (not registered)";
    return name + " = " + quoted(variable->value);
}

// Indexes the fields without checking, relying on parseRow having let through only rows with the
// right count for their code.
void printRow(std::ostream& out, Console& console, const SettingsRow& row) {
    const auto& f = row.fields;
    out << "  ";
    switch (row.code) {
        case kButton:
            out << "button " << quoted(f[0]) << "  runs " << f[1];
            break;
        case kCheckbox: {
            const CVarRecord* variable = console.findVariable(f[1]);
            // A variable that is not registered shows as unticked, and the null test must come
            // first to keep value from being read. readBool is called directly, so printing does
            // not report bad text as getBoolValue would.
            bool ticked = variable != nullptr && readBool(variable->value);
            out << "checkbox " << (ticked ? "[x] " : "[ ] ") << quoted(f[0]) << "  "
                << boundVariable(console, f[1]);
            break;
        }
        case kFloatSlider:
            out << "slider " << f[2] << " to " << f[3] << ' ' << quoted(f[0]) << "  "
                << boundVariable(console, f[1]);
            break;
        case kColour:
            out << "colour " << quoted(f[0]) << "  " << boundVariable(console, f[1]);
            break;
        case kText:
            // Free prose, often with quotes of its own: shown as it stands.
            out << "text: " << f[0];
            break;
        case kSeparator:
            out << "separator";
            break;
        case kSameLine:
            out << "same line";
            break;
    }
    out << '\n';
}

}  // namespace

// Starts from an empty list, so pages whose files are gone disappear. A folder that cannot be
// opened leaves the list empty, and print then says there are no pages.
void SettingsPages::refresh(const std::filesystem::path& folder, std::string_view program,
                            std::ostream& err) {
    pages_.clear();
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // The error_code forms are used so that a missing folder or a failed step ends the loop
    // instead of throwing. Files found before a failed step are still read.
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // A folder or a dead link in a page's place is reported, not passed over.
        if (it->path().extension() == ".set") files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting is what gives the pages the same order on each
    // run.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    for (const auto& file : files) readPage(file, program, err, pages_);
}

// Variables are looked up while printing, not in refresh, so a value changed since then shows
// without reading the files again.
void SettingsPages::print(std::ostream& out, Console& console) const {
    if (pages_.empty()) {
        out << "no settings pages\n";
        return;
    }
    bool first = true;
    for (const SettingsPage& page : pages_) {
        if (!first) out << '\n';
        first = false;
        out << page.title << "  (" << utf8Text(page.file.filename()) << ")\n";
        for (const SettingsRow& row : page.rows) printRow(out, console, row);
    }
}

}  // namespace hostsim
