#pragma once

// The pictures the window shows from its first paint: an editor starts decoding them side by side
// before it builds the window, which then takes each one as it places it. Message thread.
namespace EditorArt
{
void decodeAhead();
} // namespace EditorArt
