// The overlay settings the renderer reads on every frame, cached from their
// console variables by the variables' handlers (and, for the floats and
// colours, once at load). Only the setters below change the process-wide style.
#pragma once

#include "plugin/host.h"

namespace brawlkeeper {

struct OverlayStyle {
    // Not read at load: the console table takes the defaults of the two
    // flags' variables from these starting values.
    bool enableOverlay = true;
    bool enableBg = false;
    float fontSize = 0.0f;
    float blueXLocation = 0.0f;
    float blueYLocation = 0.0f;
    float orangeXLocation = 0.0f;
    float orangeYLocation = 0.0f;
    LinearColor blueColor{};
    LinearColor blueColorBg{};
    LinearColor orangeColor{};
    LinearColor orangeColorBg{};
};

// Read-only view of the process-wide style.
const OverlayStyle& overlayStyle();

// Each replaces one field of the process-wide style; the next frame shows it.
void setOverlayFlag(bool OverlayStyle::*field, bool value);
void setOverlayFloat(float OverlayStyle::*field, float value);
void setOverlayColor(LinearColor OverlayStyle::*field, LinearColor value);

}  // namespace brawlkeeper
