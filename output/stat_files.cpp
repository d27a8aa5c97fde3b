#include "output/stat_files.h"

#include "output/output_folder.h"
#include "output/text_file.h"
#include "overlay/overlay_text.h"
#include "score/decimal_text.h"

namespace brawlkeeper {

namespace {

void writeCell(TeamIndex team, StatKind kind) {
    DecimalBuffer buffer;
    writeTextFile(statFilePath(team, kind), formatDecimal(buffer, scoreTable().at(team, kind)));
}

}  // namespace

void writeStatFiles(StatKind kind, TeamIndex team) {
    writeCell(team, kind);
    writeCell(team, StatKind::Points);
    updateOverlayLines();
}

}  // namespace brawlkeeper
