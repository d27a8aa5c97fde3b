// [x] UTF-8 with and without a byte-order mark, UTF-16 LE with one
// [x] values changed in place, missing keys and the section added
// [ ] UTF-16 BE and files without a byte-order mark in UTF-16: refused, not edited
#include "stats_api_ini.h"

#include <algorithm>
#include <vector>

#include "tcp_port.h"

namespace brawlkeeper_app {

namespace {

constexpr std::string_view kRateKey = "PacketSendRate";
constexpr std::string_view kPortKey = "Port";

// The file's text as code units: bytes for UTF-8, 16-bit units for UTF-16
// LE. Editing the units themselves, never a conversion of them, keeps every
// byte the edit does not touch, even one that is not valid text.
template <typename Unit>
using Text = std::basic_string<Unit>;

template <typename Unit>
Text<Unit> unitsOf(std::string_view ascii) {
    return Text<Unit>(ascii.begin(), ascii.end());
}

template <typename Unit>
bool isBlank(Unit c) {
    return c == Unit(' ') || c == Unit('\t');
}

template <typename Unit>
std::basic_string_view<Unit> trimmed(std::basic_string_view<Unit> text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == Unit('\r'))) {
        text.remove_suffix(1);
    }
    return text;
}

// Key and section names are the same whatever the case of their letters, as
// the game reads them.
template <typename Unit>
bool sameName(std::basic_string_view<Unit> text, std::string_view name) {
    auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return text.size() == name.size() &&
           std::equal(text.begin(), text.end(), name.begin(), [&](Unit a, char b) {
               return lower(static_cast<unsigned>(a)) == lower(static_cast<unsigned char>(b));
           });
}

// A value as ASCII for reading; any other unit makes it no number.
template <typename Unit>
std::string asciiOf(std::basic_string_view<Unit> text) {
    std::string ascii;
    for (Unit c : text) ascii += static_cast<unsigned>(c) < 0x80 ? static_cast<char>(c) : '?';
    return ascii;
}

template <typename Unit>
struct Line {
    Text<Unit> content;  // with a CR before the LF, if there is one
    Text<Unit> end;      // "\n", or nothing on a last line without one
};

enum class LineKind { Quiet, Section, Key, Other };

// One line as the game's reader sees it.
template <typename Unit>
struct ReadLine {
    LineKind kind = LineKind::Quiet;
    std::basic_string_view<Unit> name;  // the section's or the key's
    std::size_t valueStart = 0;         // a key's value in the content
    std::size_t valueEnd = 0;
};

template <typename Unit>
ReadLine<Unit> readLine(const Text<Unit>& content) {
    std::basic_string_view<Unit> all(content);
    std::basic_string_view<Unit> text = trimmed(all);
    ReadLine<Unit> line;
    if (text.empty() || text.front() == Unit(';') || text.front() == Unit('#')) return line;
    if (text.front() == Unit('[') && text.back() == Unit(']') && text.size() >= 2) {
        line.kind = LineKind::Section;
        line.name = trimmed(text.substr(1, text.size() - 2));
        return line;
    }
    std::size_t equals = all.find(Unit('='));
    if (equals == std::basic_string_view<Unit>::npos) {
        line.kind = LineKind::Other;
        return line;
    }
    line.kind = LineKind::Key;
    line.name = trimmed(all.substr(0, equals));
    // The spaces around the value are the user's and stay.
    line.valueStart = equals + 1;
    while (line.valueStart < all.size() && isBlank(all[line.valueStart])) ++line.valueStart;
    line.valueEnd = line.valueStart + trimmed(all.substr(line.valueStart)).size();
    return line;
}

template <typename Unit>
std::vector<Line<Unit>> splitLines(const Text<Unit>& text) {
    std::vector<Line<Unit>> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find(Unit('\n'), at);
        if (next == Text<Unit>::npos) {
            lines.push_back({text.substr(at), {}});
            break;
        }
        lines.push_back({text.substr(at, next - at), unitsOf<Unit>("\n")});
        at = next + 1;
    }
    return lines;
}

// A whole number, with its sign if it has one.
bool isWholeNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isRateAboveZero(std::string_view text) {
    return isWholeNumber(text) && text.front() != '-' &&
           text.find_first_not_of("+0") != std::string_view::npos;
}

template <typename Unit>
StatsApiIniValues valuesOf(const std::vector<Line<Unit>>& lines) {
    StatsApiIniValues values;
    bool inSection = false;
    for (const Line<Unit>& line : lines) {
        ReadLine<Unit> read = readLine(line.content);
        if (read.kind == LineKind::Section) inSection = sameName(read.name, kStatsApiSection);
        if (read.kind != LineKind::Key || !inSection) continue;
        auto value = [&] {
            return asciiOf(std::basic_string_view<Unit>(line.content)
                               .substr(read.valueStart, read.valueEnd - read.valueStart));
        };
        if (sameName(read.name, kRateKey) && !values.packetSendRate)
            values.packetSendRate = value();
        if (sameName(read.name, kPortKey) && !values.port) values.port = value();
    }
    return values;
}

// What most of the file's lines end with; newLine when none ends yet, or as
// many end one way as the other.
template <typename Unit>
Text<Unit> lineEndOf(const std::vector<Line<Unit>>& lines, std::string_view newLine) {
    std::ptrdiff_t crlf = 0;
    std::ptrdiff_t lf = 0;
    for (const Line<Unit>& line : lines) {
        if (line.end.empty()) continue;
        ++(!line.content.empty() && line.content.back() == Unit('\r') ? crlf : lf);
    }
    if (crlf > lf) return unitsOf<Unit>("\r\n");
    if (lf > crlf) return unitsOf<Unit>("\n");
    return unitsOf<Unit>(newLine);
}

template <typename Unit>
std::optional<Text<Unit>> switchedOn(const Text<Unit>& text, std::string_view newLine) {
    std::vector<Line<Unit>> lines = splitLines(text);
    const Text<Unit> lineEnd = lineEndOf(lines, newLine);
    // A line's end, when the file's is CR LF, is its CR and its LF; an added
    // line takes the whole of it.
    auto ended = [&](Text<Unit> content) {
        if (lineEnd.size() == 2) content += Unit('\r');
        return Line<Unit>{std::move(content), unitsOf<Unit>("\n")};
    };
    auto added = [&](std::string_view key, std::string_view value) {
        return ended(unitsOf<Unit>(key) + Unit('=') + unitsOf<Unit>(value));
    };
    auto endLastLine = [&] {
        if (!lines.empty() && lines.back().end.empty()) {
            lines.back() = ended(std::move(lines.back().content));
        }
    };

    bool changed = false;
    bool inSection = false;
    bool rateFound = false;
    bool portFound = false;
    std::optional<std::size_t> insertAt;  // after the last key line of the last such section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ReadLine<Unit> read = readLine(lines[i].content);
        if (read.kind == LineKind::Section) {
            inSection = sameName(read.name, kStatsApiSection);
            if (inSection) insertAt = i + 1;
        }
        if (!inSection || (read.kind != LineKind::Key && read.kind != LineKind::Other)) continue;
        insertAt = i + 1;
        if (read.kind != LineKind::Key) continue;
        if (sameName(read.name, kRateKey)) {
            rateFound = true;
            std::basic_string_view<Unit> value(lines[i].content);
            value = value.substr(read.valueStart, read.valueEnd - read.valueStart);
            if (!isRateAboveZero(asciiOf(value))) {
                lines[i].content.replace(read.valueStart, read.valueEnd - read.valueStart,
                                         unitsOf<Unit>(kSwitchedOnRate));
                changed = true;
            }
        } else if (sameName(read.name, kPortKey)) {
            portFound = true;
        }
    }

    if (!insertAt) {
        bool holdsAnything = !lines.empty();
        endLastLine();
        if (holdsAnything) lines.push_back(ended(Text<Unit>()));
        lines.push_back(ended(unitsOf<Unit>("[") + unitsOf<Unit>(kStatsApiSection) + Unit(']')));
        lines.push_back(added(kRateKey, kSwitchedOnRate));
        lines.push_back(added(kPortKey, kSwitchedOnPort));
        changed = true;
    } else if (!rateFound || !portFound) {
        if (*insertAt == lines.size()) endLastLine();
        std::vector<Line<Unit>> missing;
        if (!rateFound) missing.push_back(added(kRateKey, kSwitchedOnRate));
        if (!portFound) missing.push_back(added(kPortKey, kSwitchedOnPort));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*insertAt), missing.begin(),
                     missing.end());
        changed = true;
    }
    if (!changed) return std::nullopt;
    Text<Unit> all;
    for (const Line<Unit>& line : lines) all += line.content + line.end;
    return all;
}

enum class Encoding { Utf8, Utf16Le };

struct Decoded {
    Encoding encoding = Encoding::Utf8;
    std::string_view mark;  // the byte-order mark, kept as it was
    std::string_view text;  // the bytes after it
};

std::optional<Decoded> decode(std::string_view bytes, std::string* problem) {
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
    constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
    Decoded decoded;
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
        *problem = "it is in UTF-32, which brawlkeeper does not edit";
        return std::nullopt;
    }
    if (bytes.starts_with(kUtf16LeMark)) {
        if (bytes.size() % 2 != 0) {
            *problem = "it is in UTF-16 but ends in half a character";
            return std::nullopt;
        }
        decoded.encoding = Encoding::Utf16Le;
        decoded.mark = bytes.substr(0, kUtf16LeMark.size());
    } else if (bytes.starts_with(kUtf16BeMark)) {
        *problem = "it is in UTF-16 big-endian, which brawlkeeper does not edit";
        return std::nullopt;
    } else if (bytes.starts_with(kUtf8Mark)) {
        decoded.mark = bytes.substr(0, kUtf8Mark.size());
    }
    decoded.text = bytes.substr(decoded.mark.size());
    // Zero bytes in a file read as UTF-8 mean another encoding, which an
    // edit of its bytes would break.
    if (decoded.encoding == Encoding::Utf8 && decoded.text.find('\0') != std::string_view::npos) {
        *problem = "it is neither UTF-8 nor UTF-16 with a byte-order mark";
        return std::nullopt;
    }
    return decoded;
}

std::u16string utf16Units(std::string_view bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

std::string utf16Bytes(const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

bool StatsApiIniValues::on() const {
    return packetSendRate && isRateAboveZero(*packetSendRate);
}

std::optional<std::uint16_t> StatsApiIniValues::tcpPort() const {
    return port ? tcpPortOf(*port) : std::nullopt;
}

std::optional<StatsApiIniValues> readStatsApiIni(std::string_view bytes, std::string* problem) {
    auto decoded = decode(bytes, problem);
    if (!decoded) return std::nullopt;
    if (decoded->encoding == Encoding::Utf16Le) {
        return valuesOf(splitLines(utf16Units(decoded->text)));
    }
    return valuesOf(splitLines(std::string(decoded->text)));
}

std::optional<std::string> switchOnStatsApi(std::string_view bytes, std::string_view newLine,
                                            std::string* problem) {
    auto decoded = decode(bytes, problem);
    if (!decoded) return std::nullopt;
    std::string edited(decoded->mark);
    if (decoded->encoding == Encoding::Utf16Le) {
        auto text = switchedOn(utf16Units(decoded->text), newLine);
        if (!text) return std::string(bytes);
        edited += utf16Bytes(*text);
    } else {
        auto text = switchedOn(std::string(decoded->text), newLine);
        if (!text) return std::string(bytes);
        edited += *text;
    }
    return edited;
}

}  // namespace brawlkeeper_app
