/*
 * Turns rows into console registrations. Each row's function pointer is copied into a callback
 * together with the plugin's address, so the plugin must outlive the callbacks, while the row
 * itself is not captured.
 */
#include "settings/console_rows.h"

#include "overlay/overlay_text.h"
#include "plugin/brawlkeeper.h"

namespace brawlkeeper {

void registerConsoleRows(Brawlkeeper& plugin, std::span<const ConsoleRow> rows) {
    CVarManagerWrapper& console = *plugin.cvarManager;
    Brawlkeeper* self = &plugin;
    for (const ConsoleRow& row : rows) {
        if (CommandAction act = row.onCommand) {
            console.registerNotifier(
                row.name, [self, act](std::vector<std::string> words) { act(*self, words); },
                row.description, 0);
            continue;
        }
        Reaction onChange = row.onChange;
        // A std::string cannot be built from a null pointer, so a row with no label must carry a
        // default value.
        std::string defaultValue = row.label ? overlayText().*row.label : row.defaultValue;
        CVarWrapper variable =
            console.registerCvar(row.name, defaultValue, row.description, true, row.bounds.hasMin,
                                 row.bounds.min, row.bounds.hasMax, row.bounds.max, row.save);
        if (row.readAtLoad) onChange(plugin, variable);
        variable.addOnValueChanged(
            [self, onChange](std::string, CVarWrapper changed) { onChange(*self, changed); });
    }
}

}  // namespace brawlkeeper
