#pragma once

// The framework opens the X display ":0" when DISPLAY is unset or empty, so a
// plug-in in a host without a display (a render farm, a headless session
// tool) would reach whatever server answers there, perhaps another user's,
// and its host would die with it. Every program and plug-in built from the
// shared code opens only the display DISPLAY names: with none named, the
// framework goes on as on a machine without an X server, and no editor can be
// shown.

// True when DISPLAY names a display.
bool displayNamed() noexcept;
