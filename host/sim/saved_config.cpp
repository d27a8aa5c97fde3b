// [x] saved variables replayed after each onLoad, written on exit through a
//     temporary file flushed to disk and a rename; lines the run did not change
//     kept as they were, a byte-order mark too; links kept, their target written
// [ ] the real host's binds and other cfg files
#include "saved_config.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "file_reading.h"
#include "file_replacement.h"
#include "host.h"
#include "utf8_path.h"

namespace hostsim {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A line that does nothing in the console: blank, or a comment.
bool isQuiet(std::string_view line) {
    auto first = std::find_if_not(line.begin(), line.end(), isBlank);
    return first == line.end() || *first == '#';
}

// One line of the file with its own line end, so that it can go back unchanged.
struct FileLine {
    std::string content;
    std::string end;
};

// The file taken apart: a byte-order mark some editors put first, kept as it
// was, then the lines.
struct FileText {
    std::string mark;
    std::vector<FileLine> lines;

    // What most of the file's own lines end with, for lines added to it.
    std::string lineEnd() const {
        std::ptrdiff_t crlf = std::count_if(
            lines.begin(), lines.end(), [](const FileLine& line) { return line.end == "\r\n"; });
        std::ptrdiff_t lf = std::count_if(lines.begin(), lines.end(),
                                          [](const FileLine& line) { return line.end == "\n"; });
        return crlf > lf ? "\r\n" : "\n";
    }
    std::string bytes() const {
        std::string all = mark;
        for (const FileLine& line : lines) all += line.content + line.end;
        return all;
    }
};

FileText splitFileText(std::string_view bytes) {
    FileText text;
    std::string_view unmarked = withoutByteOrderMark(bytes);
    text.mark = bytes.substr(0, bytes.size() - unmarked.size());
    bytes = unmarked;
    while (!bytes.empty()) {
        std::size_t next = bytes.find('\n');
        std::string_view line = bytes.substr(0, next);
        std::size_t ending = next == std::string_view::npos ? line.size() : next + 1;
        std::string end(bytes.substr(line.size(), ending - line.size()));
        if (!end.empty() && line.ends_with('\r')) {
            line.remove_suffix(1);
            end.insert(end.begin(), '\r');
        }
        text.lines.push_back({std::string(line), std::move(end)});
        bytes.remove_prefix(ending);
    }
    return text;
}

// The file a chain of links ends at, existing or not: that file is the one
// rewritten, and the links stay.
std::filesystem::path linkTarget(std::filesystem::path path) {
    // As many links as the system follows itself.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) break;
        std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

// The variable a line sets, if it sets one.
std::optional<std::string> nameSetBy(const std::string& line) {
    if (isQuiet(line)) return std::nullopt;
    std::string error;
    auto words = splitWords(line, &error);
    if (!words || words->size() < 2) return std::nullopt;
    return words->front();
}

}  // namespace

std::filesystem::path savedConfigPath(const Host& host) {
    return savedConfigPath(host.options().rootFolder);
}

std::filesystem::path savedConfigPath(const std::filesystem::path& root) {
    return root / "cfg" / "config.cfg";
}

std::optional<std::string> savedTextIn(const std::filesystem::path& root, std::string_view name) {
    std::string bytes;
    if (readWholeFile(savedConfigPath(root), &bytes)) return std::nullopt;
    std::optional<std::string> text;
    for (const FileLine& line : splitFileText(bytes).lines) {
        if (isQuiet(line.content)) continue;
        std::string problem;
        auto words = splitWords(line.content, &problem);
        if (!words || words->size() < 2 || words->front() != name) continue;
        text = (*words)[1];
        for (std::size_t i = 2; i < words->size(); ++i) *text += " " + (*words)[i];
    }
    return text;
}

SavedConfig readSavedConfig(Host& host) {
    SavedConfig config{savedConfigPath(host), std::nullopt, true};
    std::error_code error;
    auto status = std::filesystem::status(config.path, error);
    if (status.type() == std::filesystem::file_type::not_found) return config;
    std::ifstream in(config.path, std::ios::binary);
    std::string bytes;
    if (in && std::filesystem::is_regular_file(status)) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in || !std::filesystem::is_regular_file(status) || in.bad()) {
        std::string reason = std::filesystem::is_directory(status)       ? "it is a folder"
                             : !std::filesystem::is_regular_file(status) ? "it is not a file"
                                                                         : std::strerror(errno);
        host.err() << host.options().program << ": cannot read " << utf8Text(config.path) << ": "
                   << reason << "; it is neither replayed nor written\n";
        config.readable = false;
        return config;
    }
    config.bytes = bytes;

    std::vector<KeptText> texts;
    int number = 0;
    for (const FileLine& line : splitFileText(bytes).lines) {
        ++number;
        if (isQuiet(line.content)) continue;
        KeptText kept;
        kept.origin = utf8Text(config.path) + ':' + std::to_string(number);
        auto words = splitWords(line.content, &kept.problem);
        if (words && !words->empty()) {
            kept.name = words->front();
            if (words->size() > 1) {
                std::string text = (*words)[1];
                for (std::size_t i = 2; i < words->size(); ++i) text += " " + (*words)[i];
                kept.text = std::move(text);
            }
        }
        texts.push_back(std::move(kept));
    }
    host.keepTexts(std::move(texts));
    return config;
}

bool writeSavedConfig(Host& host, const SavedConfig& before) {
    if (!before.readable) return true;
    // What changed since the first replay of each saved variable; a text with a
    // line break cannot be a line and leaves its old line as it was.
    std::map<std::string, std::string> changed;
    for (const auto& [name, afterLoad] : host.savedAfterLoad()) {
        std::optional<std::string> now = host.savedText(name);
        if (!now || *now == afterLoad) continue;
        if (now->find_first_of("\r\n") != std::string::npos) {
            host.err() << host.options().program << ": " << name
                       << " is not saved: its value holds a line break\n";
            continue;
        }
        changed[name] = *now;
    }
    if (changed.empty()) return true;

    FileText file = splitFileText(before.bytes.value_or(""));
    std::vector<FileLine>& lines = file.lines;
    // Replaying runs every line in order, so the last line of a name decides.
    std::map<std::string, std::size_t> lastLine;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (auto name = nameSetBy(lines[i].content)) lastLine[*name] = i;
    }
    for (const auto& [name, text] : changed) {
        if (auto found = lastLine.find(name); found != lastLine.end()) {
            lines[found->second].content = name + ' ' + quoteWord(text);
        }
    }
    const std::string lineEnd = file.lineEnd();
    for (const auto& [name, afterLoad] : host.savedAfterLoad()) {
        if (lastLine.count(name) != 0) continue;
        std::optional<std::string> now = host.savedText(name);
        if (!now || now->find_first_of("\r\n") != std::string::npos) continue;
        if (!lines.empty() && lines.back().end.empty()) lines.back().end = lineEnd;
        lines.push_back({name + ' ' + quoteWord(*now), lineEnd});
    }

    auto fail = [&](const std::string& reason) {
        host.err() << host.options().program << ": cannot save settings: " << utf8Text(before.path)
                   << ": " << reason << "\n";
        return false;
    };
    std::filesystem::path path = linkTarget(before.path);
    std::error_code error;
    std::optional<std::filesystem::perms> permissions;
    if (auto status = std::filesystem::status(path, error); !error) {
        permissions = status.permissions();
        // A file its owner may not write is the owner's to keep; renaming over
        // it would replace it all the same, and root could write it anyway.
        if ((*permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
            return fail(std::strerror(EACCES));
        }
    }
    std::filesystem::create_directories(path.parent_path(), error);
    if (auto reason = replaceFile(path, file.bytes(), permissions)) return fail(*reason);
    return true;
}

}  // namespace hostsim
