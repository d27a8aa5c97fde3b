// A random session driven side by side through the real library in the host
// and through the reference model; after every step the stream files, the
// console and a traced frame must be what the model says.
//
//   BWK_MODEL_SEED=S   run seed S only (instead of the fixed seeds)
//   BWK_MODEL_STEPS=N  steps per seed
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"
#include "host_fixture.h"
#include "operations.h"
#include "scoreboard_model.h"
#include "test_platform.h"

namespace {

namespace fs = std::filesystem;
using namespace bwkmodel;

// Compared with the first line of history.csv after splitting, hence without a line end. When it
// differs, readRecord() hands back the whole file as one marked row.
const std::string kRecordHeader =
    "time,cause,blue_demolitions,blue_exterminations,blue_goals,blue_points,"
    "orange_demolitions,orange_exterminations,orange_goals,orange_points";

// The first seed has a second role: its test instance is the one that runs a seed chosen by
// BWK_MODEL_SEED, while the others skip.
constexpr std::uint64_t kFixedSeeds[] = {1, 2, 3, 4};
// Four seeds of this many steps make the hundred thousand of a CI run.
constexpr std::size_t kDefaultSteps = 25000;

// The first disagreement of a session. shrink() takes two failures for the same one when their
// what is equal, so that text must not contain anything that changes with the step or the values.
struct Failure {
    std::size_t step = 0;  // index of the step after which the check failed
    std::string what;      // which check: console, errors, line, file <name>, frame
    // For the reader of the report; it is not compared, since a shortened sequence may fail with
    // other values.
    std::string detail;
};

// A long text cut down to what a person can read in a report.
std::string excerpt(const std::string& text) {
    // The limit counts raw bytes before quoting, so the quoted form can be longer. A text of 1000
    // bytes shows its first 400 and then its full size.
    constexpr std::size_t limit = 400;
    if (text.size() <= limit) return quoteTrace(text);
    return quoteTrace(text.substr(0, limit)) + " ... (" + std::to_string(text.size()) + " bytes)";
}

// Keeps a missing file apart from an empty one, which shows as an empty quoted text.
std::string showFile(const std::optional<std::string>& content) {
    return content ? excerpt(*content) : std::string("missing");
}

// The first line where two texts part, with both versions of it.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    auto e = bwktest::splitLines(expected);
    auto a = bwktest::splitLines(actual);
    std::size_t i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
    std::ostringstream out;
    out << "first difference at line " << i + 1 << " (expected " << e.size() << " lines, got "
        << a.size() << ")\n  expected: " << (i < e.size() ? excerpt(e[i]) : "(nothing)")
        << "\n  actual:   " << (i < a.size() ? excerpt(a[i]) : "(nothing)");
    return out.str();
}

// One host in folders of its own, the library loaded, and the model beside it.
class Session {
  public:
    // Builds the host but loads no plugin. start() has to run once before the first step(), or
    // model and host have no loaded state to compare.
    Session() {
        root_ = temp_.path() / "root";
        data_ = root_ / "data";
        stash_ = temp_.path() / "moved-away";
        rooted_ = std::make_unique<bwktest::RootedHost>(root_, out_, err_, /*trace=*/true);
        host_ = &rooted_->host();
    }

    // Loads the plugin in the model and in the host and checks the result like a step, under index
    // 0. The Op is not performed; it tells check() to look at the settings file as well.
    std::optional<Failure> start() {
        Op load;
        load.kind = OpKind::Load;
        // The host loads its plugin as it starts, not through a console line.
        StepExpectation expected = model_.load();
        bool loaded = rooted_->loadPlugin();
        if (!loaded) return Failure{0, "load", "the plugin did not load: " + take(err_)};
        return check(expected, std::nullopt, load, 0);
    }

    // Moves the model first, then the host, and compares the two. Indexes count from 1, because 0
    // stands for the first load.
    std::optional<Failure> step(const Op& op, std::size_t index) {
        StepExpectation expected = expect(op);
        std::optional<std::string> lineError = perform(op);
        return check(expected, lineError, op, index);
    }

    const ScoreboardModel& model() const { return model_; }

    // How much of the plugin a session reached, for the test log.
    struct Reach {
        // These counts are printed for a seed that passes and decide nothing. They show whether a
        // session really got to drawn frames, failed loads and missing folders.
        std::size_t hookedSteps = 0, drawnFrames = 0, logLines = 0, failedLoads = 0, reloads = 0,
                    folderMissingSteps = 0, counterFileChoices = 0, longestLineDrawn = 0,
                    badTextReports = 0, recordLines = 0;
    };
    const Reach& reach() const { return reach_; }

  private:
    // Empties the stream as it reads, so that the next check sees only what was written since this
    // one.
    static std::string take(std::ostringstream& stream) {
        std::string text = stream.str();
        stream.str("");
        return text;
    }

    fs::path outputFolder() const { return data_ / "Brawlkeeper"; }
    fs::path settingsFile() const { return root_ / "plugins" / "settings" / "Brawlkeeper.set"; }

    // Returns what the step should do and also changes the model, so it must run exactly once per
    // step. The cases that end in break return a default expectation, in which only a frame fills
    // in the console text.
    StepExpectation expect(const Op& op) {
        // A negative number stands for no team: -1 becomes nullopt, while 255 stays a team number.
        auto team = [&]() -> std::optional<int> {
            if (op.number < 0) return std::nullopt;
            return static_cast<int>(op.number);
        };
        StepExpectation expected;
        switch (op.kind) {
            case OpKind::Stat:
                return model_.statMessage(op.name, team());
            case OpKind::Player:
                model_.setLocalPlayer(team());
                break;
            case OpKind::Match:
                model_.setMatch(static_cast<Match>(op.number));
                break;
            case OpKind::Clock:
                return model_.clockUpdate(static_cast<std::int32_t>(op.number));
            case OpKind::Set:
                return model_.setVariable(op.name, op.value);
            case OpKind::Query:
                return model_.queryVariable(op.name);
            case OpKind::Reset:
                return model_.resetCommand();
            case OpKind::MatchStart: {
                // Both resets may log: the first one's failures, the second's nothing.
                StepExpectation first = model_.matchStartHook();
                StepExpectation second = model_.matchStartHook();
                // Only the console text is carried over from the first call. The other fields are
                // the second call's, and the model's state already holds the effect of both.
                second.console = first.console + second.console;
                return second;
            }
            case OpKind::MatchHook:
                return model_.matchStartHook();
            case OpKind::Frame:
                // The trace of a frame arrives on the same stream as console output, so it is
                // expected there and compared by the same check.
                expected.console =
                    model_.frameTrace(static_cast<int>(op.width), static_cast<int>(op.height));
                break;
            case OpKind::RemoveFolder:
                model_.removeFolder();
                break;
            case OpKind::RestoreEmptyFolder:
                model_.restoreEmptyFolder();
                break;
            case OpKind::RestoreOldFolder:
                model_.restoreOldFolder();
                break;
            case OpKind::BlockFolder:
                model_.blockFolder();
                break;
            case OpKind::Unload:
                return model_.unload();
            case OpKind::Load:
                return model_.load();
            case OpKind::Add:
                // The model gets the whole line and judges by itself whether the words are good,
                // so malformed lines can be generated freely.
                return model_.addCommand(op.line);
            case OpKind::Undo:
                return model_.undoCommand(op.line);
        }
        return expected;
    }

    // Does the step on the real host; what the console said was wrong, if anything.
    std::optional<std::string> perform(const Op& op) {
        // The folder steps act on the disk and return at once, because they have no console line.
        // The others fall through to execute() at the end, apart from a variable set directly.
        const fs::path folder = outputFolder();
        switch (op.kind) {
            case OpKind::RemoveFolder:
                if (fs::is_directory(folder)) {
                    // A folder cannot be renamed onto one that has files in it, so the older stash
                    // goes first. Only the folder moved away last can come back.
                    fs::remove_all(stash_);
                    fs::rename(folder, stash_);
                } else {
                    // Here the name is taken by a blocking file or by nothing, and removing
                    // nothing is no error. The stash stays untouched, so two removals in a row do
                    // not lose the moved folder.
                    fs::remove(folder);
                }
                return std::nullopt;
            case OpKind::RestoreEmptyFolder:
                // A blocking file has to go before the folder can be made. A folder that is
                // already there keeps its files, as create_directory leaves it alone.
                if (fs::exists(folder) && !fs::is_directory(folder)) fs::remove(folder);
                fs::create_directory(folder);
                return std::nullopt;
            case OpKind::RestoreOldFolder:
                // Does nothing when the name is taken or no folder was moved away. After the move
                // the stash is gone, so a second restore has nothing to bring back.
                if (!fs::exists(folder) && fs::exists(stash_)) fs::rename(stash_, folder);
                return std::nullopt;
            case OpKind::BlockFolder:
                // Blocks only a free name; while the folder exists this step changes nothing.
                if (!fs::exists(folder)) bwktest::writeFile(folder, "not a folder");
                return std::nullopt;
            case OpKind::Load:
                // Gone beforehand, so that the check sees whether this load wrote it.
                fs::remove(settingsFile());
                break;
            case OpKind::Set:
                // Hands the bytes to the variable without the console's splitting and quoting, so
                // that line breaks and NUL bytes arrive unchanged.
                if (op.route == SetRoute::Direct) {
                    hostsim::CVarRecord* variable = host_->console().findVariable(op.name);
                    // This is the case after an unload. The wording does not matter, because
                    // check() compares only whether there was an error.
                    if (variable == nullptr) return "no variable " + op.name;
                    host_->console().setVariable(*variable, op.value);
                    return std::nullopt;
                }
                break;
            default:
                break;
        }
        return host_->console().execute(op.line);
    }

    std::optional<Failure> check(const StepExpectation& expected,
                                 const std::optional<std::string>& lineError, const Op& op,
                                 std::size_t index) {
        // The checks below run in a fixed order and the first one that fails names the failure, so
        // moving them changes what shrink() looks for.
        auto fail = [&](std::string what, std::string detail) {
            return Failure{index, std::move(what), std::move(detail)};
        };
        if (lineError.has_value() != expected.lineFails) {
            return fail("line", expected.lineFails
                                    ? "the host ran a line the model expects it to refuse"
                                    : "the host refused the line: " + *lineError);
        }
        // Has to be taken before the extra frame further down, or the step's own output would mix
        // with that frame's trace.
        std::string console = take(out_);
        if (console != expected.console) {
            return fail(op.kind == OpKind::Frame ? "frame" : "console",
                        firstDifference(expected.console, console));
        }
        std::string errors = take(err_);
        // The host's wording of a failed load is not in the model, so here a beginning and a
        // phrase are enough. The search for the phrase starts behind the expected reports, so that
        // a bad text quoted in them cannot stand in for it.
        if (expected.loadFails) {
            // The reads' reports come first, then the failure in the host's words.
            if (!errors.starts_with(expected.errors) ||
                errors.find("failed to load", expected.errors.size()) == std::string::npos) {
                return fail("errors", "expected " + excerpt(expected.errors) +
                                          " and a load failure report, got " + excerpt(errors));
            }
        } else if (errors != expected.errors) {
            return fail("errors", firstDifference(expected.errors, errors));
        }

        // Comes before the extra frame, so the files are judged as the step left them.
        if (auto failure = checkFiles(expected, index)) return failure;
        // A refused load is left out: perform() had already removed the settings file by then, so
        // its absence says nothing about the plugin.
        if (op.kind == OpKind::Load && !expected.lineFails) {
            // The page is turned into plain text and back, and must give the same bytes. This
            // catches a page whose line ends are mixed or belong to another platform, which a look
            // at the lines alone would miss.
            auto page = bwktest::readFile(settingsFile());
            if (expected.loadFails && page) {
                return fail("settings file", "a load that failed wrote the settings file");
            }
            // Written in text mode: the model knows the lines, the platform their ends.
            bool written = page && bwktest::asTextOnDisk(bwktest::fromTextOnDisk(*page)) == *page &&
                           isSettingsPage(bwktest::fromTextOnDisk(*page));
            if (!expected.loadFails && !written) {
                return fail("settings file", "the load left " + showFile(page));
            }
        }

        reach_.hookedSteps += model_.hooked();
        // The comparison at the end counts as 0 or 1. Three lines printed by a frame or a query
        // add 3 * 0 = 0, because they are not log lines.
        reach_.logLines += static_cast<std::size_t>(
                               std::count(expected.console.begin(), expected.console.end(), '\n')) *
                           (op.kind != OpKind::Frame && op.kind != OpKind::Query);
        reach_.failedLoads += expected.loadFails;
        reach_.badTextReports += static_cast<std::size_t>(
            std::count(expected.errors.begin(), expected.errors.end(), '\n'));
        reach_.reloads += op.kind == OpKind::Load && model_.loaded() && !expected.lineFails;
        // A folder blocked by a file counts here just like one that is gone.
        reach_.folderMissingSteps += model_.folder() != Folder::Present;

        // Draws one more frame, so that a change the step made without printing anything still
        // shows. It is left out when the step was itself a frame of this size, which the console
        // check has compared already.
        if (op.kind != OpKind::Frame || op.width != 1920 || op.height != 1080) {
            // Without a size the host must draw at 1920x1080, the size asked of the model below.
            if (auto error = host_->console().execute("sim_frame")) return fail("frame", *error);
            std::string trace = take(out_);
            std::string wanted = model_.frameTrace(1920, 1080);
            if (trace != wanted) return fail("frame", firstDifference(wanted, trace));
            // Both sides agree by now, so an empty trace means that rightly nothing was drawn.
            if (!trace.empty()) {
                ++reach_.drawnFrames;
                reach_.longestLineDrawn = std::max(reach_.longestLineDrawn, model_.longestLine());
            }
        }
        return std::nullopt;
    }

    // Compares the stream files and then the record. Where the model leaves it open whether a file
    // was rewritten, it takes over what the disk shows, which is why this method changes the
    // model.
    std::optional<Failure> checkFiles(const StepExpectation& expected, std::size_t index) {
        Files actual;
        for (int i = 0; i < kFileCount; ++i) {
            actual[i] = bwktest::readFile(outputFolder() / kFileNames[i]);
        }
        int choices = 0;
        for (const auto& maybe : expected.maybeWritten) {
            const auto& real = actual[maybe.file];
            // Accepted as a choice only if the disk holds exactly the text the model allowed and
            // the model does not have it yet. A file that already agrees needs no settling and is
            // not counted.
            if (real == maybe.content && model_.files()[maybe.file] != real) {
                ++choices;
                model_.settleFile(maybe.file, real);
            }
        }
        // Must come after the settling above, or a permitted rewrite would be reported as a
        // difference.
        for (int i = 0; i < kFileCount; ++i) {
            if (actual[i] != model_.files()[i]) {
                return Failure{
                    index, std::string("file ") + kFileNames[i],
                    "expected " + showFile(model_.files()[i]) + ", got " + showFile(actual[i])};
            }
        }
        reach_.counterFileChoices += static_cast<std::size_t>(choices);
        // One rewritten counter beside the points is allowed. Two would each match a permitted
        // text and pass the comparison above, so the number is checked separately.
        if (choices > 1) {
            return Failure{index, "file", "a points correction rewrote more than one counter file"};
        }
        std::optional<std::vector<std::string>> record = readRecord();
        // A missing file equals only a missing record; a file with just the header gives an empty
        // list, which is something else.
        if (record != model_.record()) {
            auto show = [](const std::optional<std::vector<std::string>>& rows) {
                if (!rows) return std::string("missing");
                std::string text;
                for (const std::string& row : *rows) text += row + "\n";
                return excerpt(text);
            };
            return Failure{index, "file history.csv",
                           "expected " + show(model_.record()) + ", got " + show(record)};
        }
        // Overwritten at each step rather than added up, so the log shows the length at the end.
        // The header is not counted.
        reach_.recordLines = record ? record->size() : 0;
        return std::nullopt;
    }

    // history.csv's lines after its header without their times, which must
    // have the record's form; a line that breaks it stays whole, to be seen.
    std::optional<std::vector<std::string>> readRecord() const {
        auto bytes = bwktest::readFile(outputFolder() / "history.csv");
        if (!bytes) return std::nullopt;
        std::string text = bwktest::fromTextOnDisk(*bytes);
        std::vector<std::string> lines = bwktest::splitLines(text);
        std::vector<std::string> rows;
        // An empty file, a wrong header and foreign line ends all end here. They come back as a
        // row of their own, so that the difference shows in the report instead of passing for an
        // empty record.
        if (lines.empty() || lines.front() != kRecordHeader ||
            bwktest::asTextOnDisk(text) != *bytes) {
            rows.push_back("(no header or odd line ends) " + text);
            return rows;
        }
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // 2026-12-16T21:50:04+01:00, by the place of each character.
            const std::string form = "dddd-dd-ddTdd:dd:dd+dd:dd,";
            bool timed = line.size() > form.size();
            for (std::size_t c = 0; timed && c < form.size(); ++c) {
                char want = form[c];
                char got = line[c];
                timed = want == 'd'   ? got >= '0' && got <= '9'
                        : want == '+' ? got == '+' || got == '-'
                                      : got == want;
            }
            rows.push_back(timed ? line.substr(form.size()) : line);
        }
        return rows;
    }

    // The library rewrites a file or two on nearly every step: on disk each
    // truncation costs about a millisecond, in memory microseconds.
    bwktest::TempDir temp_{bwktest::memoryTempFolder()};
    fs::path root_, data_, stash_;
    std::ostringstream out_, err_;
    // Declared after the folder and the streams, so that the host is destroyed before the things
    // it writes to.
    std::unique_ptr<bwktest::RootedHost> rooted_;
    // Borrowed from rooted_, which owns the host.
    hostsim::Host* host_ = nullptr;
    ScoreboardModel model_;
    Reach reach_;
};

// Runs the steps in a fresh host; the first disagreement, if any.
std::optional<Failure> replay(const std::vector<Op>& ops) {
    // A new Session means a new folder, host and model, so the result depends on the steps alone
    // and not on an earlier run.
    Session session;
    if (auto failure = session.start()) return failure;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (auto failure = session.step(ops[i], i + 1)) return failure;
    }
    return std::nullopt;
}

// Leaves out ever smaller runs of steps while the same check still fails in
// a fresh host, within a time budget.
std::vector<Op> shrink(std::vector<Op> ops, const std::string& what) {
    using Clock = std::chrono::steady_clock;
    // Looked at before each attempt. A replay under way is not cut short, so the whole can take
    // somewhat longer.
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    // Asks for the same check, not the same step or detail; otherwise the search could drift to
    // another disagreement. The given steps must already fail this way, and ops is replaced only
    // by a sequence that does too.
    auto stillFails = [&](const std::vector<Op>& candidate) {
        auto failure = replay(candidate);
        return failure && failure->what == what;
    };
    std::size_t parts = 2;
    while (ops.size() >= 2 && Clock::now() < deadline) {
        // Rounded up, so that the parts cover the whole: 10 steps in 4 parts give chunks of 3,
        // tried at 0, 3 and 6, with step 9 kept as the last.
        std::size_t chunk = (ops.size() + parts - 1) / parts;
        bool reduced = false;
        // The failing step stays last; earlier runs are the ones left out.
        for (std::size_t start = 0; start + 1 < ops.size() && Clock::now() < deadline;
             start += chunk) {
            // The end stops short of the last step. With 10 steps and chunks of 5, the second run
            // left out is 5 to 8.
            std::size_t end = std::min(start + chunk, ops.size() - 1);
            std::vector<Op> candidate(ops.begin(), ops.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(), ops.begin() + static_cast<long>(end), ops.end());
            if (candidate.size() < ops.size() && stillFails(candidate)) {
                ops = std::move(candidate);
                // The search starts over on the shorter sequence with one part fewer, but not
                // below two, so that large runs are tried again first.
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            // With chunks of one, each earlier step was left out alone and was needed, so finer
            // parts cannot help.
            if (chunk <= 1) break;
            // The cap at the number of steps lets the chunk come down to exactly 1.
            parts = std::min(parts * 2, ops.size());
        }
    }
    return ops;
}

// Unset and empty both count as no choice, so that the caller can fall back to its default.
std::optional<std::uint64_t> environmentNumber(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    return std::strtoull(text, nullptr, 10);
}

// Runs the seed and, on a disagreement, reports it, repeats it in a fresh host and then shortens
// it. The block closes before the repeat, so the first host and its folder are gone by then.
void runSeed(std::uint64_t seed, std::size_t steps) {
    std::optional<Failure> failure;
    {
        // Steps are made as they run, so that long runs need no memory for them.
        SessionSource source(seed);
        Session session;
        failure = session.start();
        // Kept for the report, since the steps themselves are not stored.
        Op last;
        for (std::size_t i = 0; !failure && i < steps; ++i) {
            last = source.next();
            failure = session.step(last, i + 1);
        }
        if (!failure) {
            const auto& r = session.reach();
            std::cout << "seed " << seed << ": " << steps << " steps, " << r.hookedSteps
                      << " hooked, " << r.drawnFrames << " frames drawn, " << r.logLines
                      << " log lines, " << r.reloads << " reloads, " << r.failedLoads
                      << " failed loads, " << r.folderMissingSteps << " steps without the folder, "
                      << r.counterFileChoices << " counter files rewritten beside points, "
                      << r.badTextReports << " bad texts reported, " << r.recordLines
                      << " lines in the record at the end, "
                      << "longest line drawn " << r.longestLineDrawn << " bytes\n";
            return;
        }
        std::ostringstream report;
        report << "model and plugin disagree: seed " << seed << ", after step " << failure->step
               << " (" << (failure->step == 0 ? "the first load" : describe(last))
               << ")\ncheck: " << failure->what << "\n"
               << failure->detail << "\nmodel state: " << session.model().describeState();
        // Reported before the shortening starts, so that the disagreement is on record even if it
        // does not repeat.
        ADD_FAILURE() << report.str();
    }
    // The first load failed, so there are no steps to shorten.
    if (failure->step == 0) return;

    // The seed makes the same steps again: a failure after step 120 needs just the first 120 of
    // them.
    std::vector<Op> prefix = generateSession(seed, failure->step);
    auto again = replay(prefix);
    std::ostringstream out;
    // shrink() needs a sequence that is known to fail. If the failure does not repeat from the
    // steps alone, something outside them played a part.
    if (!again || again->what != failure->what) {
        out << "the first " << prefix.size()
            << " steps did not fail the same way again in a fresh host";
        ADD_FAILURE() << out.str();
        return;
    }
    std::vector<Op> shortest = shrink(prefix, failure->what);
    // Run once more for its own message, as the values in the first failure belong to the long
    // session.
    auto last = replay(shortest);
    out << "shortest failing sequence found: " << shortest.size() << " of the first "
        << prefix.size() << " steps of seed " << seed
        << ", run in a fresh host with the plugin just loaded:\n";
    for (const Op& op : shortest) out << "  " << describe(op) << "\n";
    if (last) out << "which fails with: " << last->what << "\n" << last->detail << "\n";
    out << "rerun: BWK_MODEL_SEED=" << seed << " BWK_MODEL_STEPS=" << prefix.size();
    ADD_FAILURE() << out.str();
}

class ModelRandomTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(ModelRandomTest, PluginAgreesWithModelAfterEveryStep) {
    std::size_t steps = environmentNumber("BWK_MODEL_STEPS").value_or(kDefaultSteps);
    std::uint64_t seed = GetParam();
    if (auto chosen = environmentNumber("BWK_MODEL_SEED")) {
        // The suite has one instance per fixed seed. Without this skip a chosen seed would run
        // four times over with the same steps.
        if (seed != kFixedSeeds[0]) GTEST_SKIP() << "BWK_MODEL_SEED chooses one seed";
        seed = *chosen;
    }
    // Puts the seed actually used into the test's result record, where the parameter in the test
    // name would mislead after an override.
    RecordProperty("seed", std::to_string(seed));
    runSeed(seed, steps);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, ModelRandomTest, ::testing::ValuesIn(kFixedSeeds));

}  // namespace
