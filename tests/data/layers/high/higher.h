// Includes downwards only.
#ifndef HIGH_HIGHER_H
#define HIGH_HIGHER_H
#include "low/fine.h"
#endif
