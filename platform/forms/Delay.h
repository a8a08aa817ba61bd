#pragma once
// Waiting without freezing the window: Delay returns after the given seconds
// have passed, letting the thread's event loop run meanwhile (timers fire,
// windows repaint, clicks arrive; handlers of the same thread may therefore
// run inside a wait). It sleeps in the event loop rather than spinning, and it
// measures elapsed time, so a wait across midnight ends like any other.

namespace forms {

// Waits `seconds` (0 or less returns at once). The argument is taken by
// reference and left unchanged.
void Delay(float &seconds);
void Delay(double seconds);

// Processes the events that are pending now, then returns.
void DoEvents();

}  // namespace forms
