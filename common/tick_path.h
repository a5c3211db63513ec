// KW_TICK_PATH marks a function that an idle clock runs at every 100 ms tick or at its
// once-a-second pass. GCC gathers such functions in one stretch of the program's code, so a
// tick touches a few code pages instead of dozens spread over the binary: in the 100 ms
// between two ticks the machine lets them go cold, and every cold page costs the tick more
// than its instructions do.
#pragma once

#define KW_TICK_PATH [[gnu::hot]]
