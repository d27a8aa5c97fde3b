// The plugin class. It holds nothing but the two host pointers it inherits;
// every piece of the plugin's state is process-wide and lives with its owner.
// The member handlers are defined by the folders that own them.
#pragma once

#include <cstdint>

#include "plugin/host.h"

class Brawlkeeper final : public BakkesMod::Plugin::BakkesModPlugin {
  public:
    // Wires everything into the host (plugin/load_sequence.cpp).
    void onLoad() override;
    // Takes out of the host whatever could call back into the plugin.
    void onUnload() override;
    ~Brawlkeeper();

    // Stat-ticker hook: counts demolitions, exterminations and goals (score/).
    void onStatEvent(ServerWrapper caller, void* params);
    // Zeroes the board and rewrites every stream file (score/).
    void resetStats();
    // Clock hook: mirrors the match's remaining time (score/).
    void onGameTimeUpdated();
    // Writes time.txt and rebuilds the overlay lines (output/).
    void writeClockFile(std::int32_t seconds);
    // Writes the settings page and asks the host to re-read it (settings/).
    void writeSettingsFile();
};
