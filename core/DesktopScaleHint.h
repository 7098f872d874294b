#pragma once

/** What the desktop says about its display scale, read once per call:
    the X resource Xft.dpi (as a factor of 96 dpi), else the integer
    GDK_SCALE of the environment. 0 when neither says anything usable.
    Opens and closes its own display connection; any thread. */
double desktopScaleHint();
