/*
 * Attaches buffer_ only once it is built, and flushes before it is destroyed.
 */
#include "api/convert/cbostream.h"

cbostream::cbostream(TextCallbackFn function, void *data) : std::ostream(nullptr), buffer_(function, data)
{
    rdbuf(&buffer_);
}

cbostream::~cbostream() { flush(); }
