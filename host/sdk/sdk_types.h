// Plain value types of the host SDK.
//
//   Vector2      integer pixel position or size
//   Vector2F     float pixel position or size
//   LinearColor  four float channels; this host uses 0..255 per channel
//
// [x] the three value types the plugin uses
// [ ] the SDK's vector maths and rotators
#pragma once

// Integer pixel position or size.
struct Vector2 {
    int X = 0;
    int Y = 0;
};

// Float pixel position or size, as text measurements come back.
struct Vector2F {
    float X = 0.0f;
    float Y = 0.0f;
};

// A colour: red, green, blue, alpha.
struct LinearColor {
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    float A = 0.0f;
};
