// Nothing below it.
#ifndef LOW_FINE_H
#define LOW_FINE_H
#endif
