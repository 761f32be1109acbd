#pragma once

// A picture the window view paints from a pattern instead of an image file: what a material's
// surfaces or a sprite are textured with. A texture offset (materials) or a uv rectangle (raw
// images) moves the pattern.
struct ProceduralTexture {
    enum class Pattern { None, Stripes, Checks, Dots, Grid };

    Pattern pattern = Pattern::None;
    float scale = 1;  // repeats per metre on a surface; across the picture on a sprite
};
