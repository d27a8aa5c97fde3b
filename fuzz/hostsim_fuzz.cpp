// Feeds arbitrary bytes, one line per '\n', to a fresh host with the real
// plugin loaded, the way hostsim runs an interactive session: a bad line is
// reported and the next one runs. What follows a line "#config" becomes the
// saved config the host reads before the load and writes after the unload.
//
// Everything the run may write stays in one scratch folder under the system's
// temporary folder: the host's root and data folders are there, and a
// picture frame writes into a working folder there. A picture name with a
// folder in it is dropped before it reaches the host. The scratch folder is
// emptied after every input and removed at exit.
//
// The live feed stays off: a line or a saved setting of bwk_feed_port would
// open a real port, so it is dropped too. The feed's requests have a fuzzer
// of their own (feed_requests_fuzz.cpp).
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "console.h"
#include "console_runner.h"
#include "harness.h"
#include "host.h"
#include "saved_config.h"

namespace fs = std::filesystem;

namespace {

// Enough lines for long sessions, few enough that one input stays quick.
constexpr std::size_t kMaxLines = 256;
// A picture is drawn for real; larger ones would make single inputs slow.
constexpr int kMaxPictureSide = 256;

bwktest::NullStream sink;

fs::path scratch, root, data, work;

void removeScratch() {
    std::error_code error;
    fs::remove_all(scratch, error);
}

void emptyFolder(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) fs::remove_all(entry, error);
}

bool smallSize(std::string_view word) {
    auto x = word.find('x');
    if (x == std::string_view::npos || x == 0 || x + 1 == word.size()) return false;
    for (std::string_view side : {word.substr(0, x), word.substr(x + 1)}) {
        if (side.size() > 3) return false;
        int value = 0;
        for (char c : side) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > kMaxPictureSide) return false;
    }
    return true;
}

// A line that sets the live feed's port (after the byte-order mark a saved
// config may start with).
bool opensAPort(std::string_view line) {
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    std::string error;
    auto words = hostsim::splitWords(line, &error);
    return words && !words->empty() && words->front() == "bwk_feed_port";
}

// The line as the host should see it, or nullopt to drop it: the feed's
// port is never set, and a picture frame writes its picture into the working
// folder, and only a small one; its words are split exactly as the console
// splits them and quoted back.
std::optional<std::string> prepare(std::string_view line) {
    std::string error;
    auto words = hostsim::splitWords(line, &error);
    if (opensAPort(line)) return std::nullopt;
    if (!words || words->empty() || words->front() != "sim_frame") return std::string(line);
    bool picture = false;
    std::string prepared = "sim_frame";
    for (std::size_t i = 1; i < words->size(); ++i) {
        const std::string& word = (*words)[i];
        if (word.find('/') != std::string::npos || word.find("..") != std::string::npos) {
            return std::nullopt;
        }
        prepared += ' ';
        if (word.ends_with(".png")) {
            picture = true;
            prepared += hostsim::quoteWord((work / word).string());
        } else {
            prepared += hostsim::quoteWord(word);
        }
    }
    if (picture && !(words->size() > 1 && smallSize((*words)[1]))) return std::nullopt;
    return prepared;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (fs::temp_directory_path() / "bwk-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    scratch = pattern;
    root = scratch / "root";
    data = root / "data";
    work = scratch / "work";
    fs::create_directories(work);
    std::atexit(removeScratch);
    // The host closes the library after every input; libFuzzer keeps reading
    // the library's coverage counters, so it must stay mapped.
    if (dlopen(bwktest::pluginPath().c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    std::optional<std::string_view> config;
    constexpr std::string_view kConfigMark = "#config\n";
    if (input.starts_with(kConfigMark)) {
        config = input.substr(kConfigMark.size());
        input = {};
    } else if (auto mark = input.find("\n#config\n"); mark != std::string_view::npos) {
        config = input.substr(mark + 1 + kConfigMark.size());
        input = input.substr(0, mark + 1);
    }
    if (config) {
        std::string kept;
        for (const std::string& line : bwktest::splitLines(*config)) {
            if (!opensAPort(line)) kept += line + '\n';
        }
        fs::create_directories(root / "cfg");
        bwktest::writeFile(root / "cfg" / "config.cfg", kept);
    }
    std::string script;
    std::size_t lines = 0;
    while (!input.empty() && lines < kMaxLines) {
        std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        ++lines;
        if (auto prepared = prepare(line)) {
            script += *prepared;
            script += '\n';
        }
    }
    {
        bwktest::RootedHost host(root, sink, sink, /*trace=*/true);
        hostsim::SavedConfig saved = hostsim::readSavedConfig(host.host());
        if (host.loadPlugin()) {
            std::istringstream in(script);
            hostsim::runScript(host.host(), in, "fuzz", {.prompt = false, .badLineEndsRun = false});
        }
        host.host().unloadPlugins();
        hostsim::writeSavedConfig(host.host(), saved);
    }
    std::error_code error;
    fs::remove_all(root / "cfg", error);
    emptyFolder(work);
    emptyFolder(data);
    emptyFolder(root / "plugins" / "settings");
    return 0;
}
