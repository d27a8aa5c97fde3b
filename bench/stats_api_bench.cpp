// What reading the game's Stats API costs brawlkeeper, message by message,
// in this process and with no socket: the bytes as a TCP read hands them on.
//
//   stats_api_update_state    one UpdateState of a 4v4 match (8 to 12 KB with
//                             every loadout) through the envelope reader, the
//                             field parser and the match translation, over a
//                             game world that only keeps what it is told.
//                             Floor: the plain parse of the same bytes,
//                             boost::json::parse of the envelope and then of
//                             its Data text. Target: ratio_to_floor at most
//                             0.6 (the translation needs four fields).
//   stats_api_statfeed_event  one StatfeedEvent (an orange demolition) from
//                             its bytes to the plugin's counted stat event:
//                             the whole pipeline with brawlkeeper's own world
//                             actions over a host with the real plugin, in an
//                             online match whose MatchGuid never changes.
//                             Floor: the same plain parse, then the same stat
//                             event sent through the hooks. Target: at most
//                             1.1.
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench_host.h"
#include "stats_api_samples.h"
#include "stats_pipeline.h"
#include "world_actions.h"

namespace bwkbench {
namespace {

namespace samples = bwktest::stats_api_samples;

// A game world that does nothing but remember what the last UpdateState set,
// so that a benchmark can see the message was really read.
class KeptActions : public stats_api::GameActions {
  public:
    void setOnlineMatch(bool exists) override { match = exists; }
    void runMatchStart() override { ++matchStarts; }
    void setSecondsRemaining(std::int32_t value) override { seconds = value; }
    void runClockUpdate() override {}
    void runStatTicker(const std::string&, std::optional<std::uint8_t>,
                       std::optional<std::uint8_t>) override {}
    void setTeams(const std::vector<stats_api::StatsTeam>& given) override { teams = given.size(); }
    void runReplay(bool) override {}
    void runMatchDestroyed() override {}

    bool match = false;
    int matchStarts = 0;
    std::int32_t seconds = -1;
    std::size_t teams = 0;
};

// The plain way to read an envelope whose Data is a JSON text: a document
// of each.
void plainParse(std::string_view envelope) {
    boost::json::value outer = boost::json::parse(envelope);
    boost::json::value data = boost::json::parse(outer.as_object().at("Data").as_string());
    benchmark::DoNotOptimize(data);
}

void statsApiUpdateState(benchmark::State& state) {
    const std::string guid = samples::matchGuid(1);
    const std::string message = samples::updateState4v4(guid, 187);
    if (message.size() < 8 * 1024 || message.size() > 12 * 1024) {
        throw std::logic_error("the UpdateState is not 8 to 12 KB");
    }
    KeptActions world;
    stats_api::StatsPipeline pipeline(world, [](const std::string& line) {
        throw std::logic_error("the UpdateState was skipped: " + line);
    });
    pipeline.connected();
    pipeline.readBytes(message);
    if (!world.match || world.seconds != 187 || world.matchStarts != 0) {
        throw std::logic_error("the UpdateState was not read");
    }
    timeBesideFloor(
        state, 20, [&] { pipeline.readBytes(message); }, [&] { plainParse(message); });
    if (world.seconds != 187) throw std::logic_error("the UpdateState was not read");
}

void statsApiStatfeedEvent(benchmark::State& state) {
    BenchHost bench;
    // Beside the game there is no local player's controller, as brawlkeeper
    // sets its world.
    bench.host().world().setLocalPlayerTeam(std::nullopt);
    OrangeDemolition floorEvent(bench);
    brawlkeeper_app::WorldActions world(bench.host());
    stats_api::StatsPipeline pipeline(world, [](const std::string& line) {
        throw std::logic_error("the StatfeedEvent was skipped: " + line);
    });
    pipeline.connected();
    const std::string message = samples::statfeedEvent(samples::matchGuid(2), "Demolish", 1, 0);

    const fs::path counterFile = bench.streamFile(bwktest::statFile("orangeDemolitions"));
    long long sent = 0;
    auto op = [&] {
        ++sent;
        pipeline.readBytes(message);
    };
    auto floor = [&] {
        ++sent;
        plainParse(message);
        floorEvent();
    };
    // Both must really be counted, or the benchmark times nothing.
    op();
    floor();
    if (readFile(counterFile) != "2") throw std::logic_error("the stat message was not counted");
    timeBesideFloor(state, 1, op, floor);
    if (readFile(counterFile) != std::to_string(sent)) {
        throw std::logic_error("a stat message was not counted");
    }
}

}  // namespace

void registerStatsApiBenchmarks() {
    benchmark::RegisterBenchmark("stats_api_update_state", statsApiUpdateState)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(minTime());
    benchmark::RegisterBenchmark("stats_api_statfeed_event", statsApiStatfeedEvent)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(minTime());
}

}  // namespace bwkbench
