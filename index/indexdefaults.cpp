/*
 * Gives all callers one shared, writable defaults object.
 */
#include "index/indexdefaults.h"

IndexDefaults &indexDefaults()
{
    // Constructed on first call, so static initialisers may use it.
    static IndexDefaults defaults;
    return defaults;
}
