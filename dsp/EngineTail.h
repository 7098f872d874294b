#pragma once

class qDelaySyncCS;

/** How long the engine goes on sounding once its input falls silent, in
    seconds, from what it is set to now: for each line its pre-delay, then
    its delay time once for the first echo and once for every repeat until
    the feedback has taken the repeats 100 dB down, and one delay time more
    for the filters to ring out; the longer line's. Infinite when the
    repeats never die away (a feedback of 0.999 or more, in either sign) or
    a time is not finite; 0 while the engine is bypassed, which holds its
    lines and sounds nothing of them. Read it where the engine's setters
    do not run at the same time (the processor's processLock). */
double engineTailSeconds (const qDelaySyncCS& engine) noexcept;
