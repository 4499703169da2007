#pragma once
// What the drawing system offers: alpha blending of pictures over a
// background and the anti-aliasing drawing library. Both are on in the
// program; tests switch them off to cover the older drawing paths.

namespace talvorn {

bool IsAlphaBlendingAvailable();
void SetAlphaBlendingAvailable(bool available);
bool IsDrawingLibraryAvailable();
void SetDrawingLibraryAvailable(bool available);

} // namespace talvorn
