// brawlkeeper's connection to the game, end to end: the link's sockets, the
// reading and translation of what the game sends, and the console lines
// both have to say. Runs on the thread that runs the io_context, which is
// the thread of every plugin call.
#pragma once

#include <boost/asio/io_context.hpp>
#include <string>

#include "host.h"
#include "stats_api_link.h"
#include "stats_pipeline.h"
#include "world_actions.h"

namespace brawlkeeper_app {

class GameConnection : private stats_api_link::StatsApiListener {
  public:
    GameConnection(boost::asio::io_context& io, const stats_api_link::StatsApiAddress& address,
                   hostsim::Host& host);

    // Connects, and connects again whenever the game is not there or goes
    // away, until stop().
    void start() { link_.start(); }
    void stop() { link_.stop(); }
    // A line said once, after the first word that the game is not there yet.
    void sayAfterFirstWait(std::string line) { afterFirstWait_ = std::move(line); }

  private:
    void say(std::string_view line);
    void onStatusLine(std::string_view line) override { say(line); }
    void onConnected() override { pipeline_.connected(); }
    void onBytes(std::string_view bytes) override;
    void onMessage(std::string_view message) override;
    void onMalformedMessage(std::string_view reason) override { pipeline_.skipMessage(reason); }
    void onLost() override { pipeline_.connectionLost(); }

    hostsim::Host& host_;
    WorldActions world_;
    stats_api::StatsPipeline pipeline_;
    stats_api_link::StatsApiLink link_;
    std::string afterFirstWait_;
};

}  // namespace brawlkeeper_app
