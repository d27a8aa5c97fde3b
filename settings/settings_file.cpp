#include "settings/settings_file.h"

#include "output/text_file_writer.h"
#include "plugin/brawlkeeper.h"

namespace brawlkeeper {

namespace {

// The host reads "code|fields..." rows; the first line is the page title.
// clang-format off
const char* const kSettingsLines[] = {
    "Brawlkeeper Scoreboard Plugin",
    "1|Enable plugin|bwk_enable",
    "0|Reset game|bwk_reset",
    "8|",
    "9|In game overlay",
    "1|Enable in - game overlay|bwk_enable_overlay",
    "4|Text scale|bwk_font_size|0.0|10.0",
    "1|Enable backgrounds|bwk_enable_bg",
    "8|",
    "4|Blue team X - location(% of screen)|bwk_blue_x_location|0.0|1.0",
    "4|Blue team Y - location(% of screen)|bwk_blue_y_location|0.0|1.0",
    "13|Blue team text color|bwk_blue_color",
    "7|",
    "13|Blue team background color|bwk_blue_color_bg",
    "8|",
    "4|Orange team X - location(% of screen)|bwk_orange_x_location|0.0|1.0",
    "4|Orange team Y - location(% of screen)|bwk_orange_y_location|0.0|1.0",
    "13|Orange team text color|bwk_orange_color",
    "7|",
    "13|Orange team background color|bwk_orange_color_bg",
    "8|",
    "9|If either team's stats are out of sync, hit f6 and type bwk_team_set_stat to reset",
    "9|For example bwk_blue_set_demos 1 sets blue team to have 1 demo and changes the score accordingly",
    "9|Set each line of the overlay to a custom string with bwk_set_render_",
    "9|For example, bwk_set_render_exterminations \"Exterms: \" will shorten \"Exterminations: \"",
    "9|Brawlkeeper by the Brawlkeeper developers, for brawl nights everywhere",
};
// clang-format on

}  // namespace

std::string settingsFileText() {
    std::string text;
    for (const char* line : kSettingsLines) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace brawlkeeper

void Brawlkeeper::writeSettingsFile() {
    // Written once per load, so every load reports its own failure.
    brawlkeeper::TextFile file{.path = gameWrapper->GetBakkesModPath() / "plugins" / "settings" /
                                       "Brawlkeeper.set"};
    brawlkeeper::reportWrite(file,
                             brawlkeeper::writeTextFile(file, brawlkeeper::settingsFileText()));
    // The file is closed by now, so the host reads all of it.
    cvarManager->executeCommand("cl_settings_refreshplugins", true);
}
