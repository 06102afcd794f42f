// cbostream: an output stream that hands its text, chunk by chunk, to a
// host's text function (objects/strings/cbstreambuf.h). Destroying it
// delivers what is left, so the host has every character before the
// conversion that wrote them returns.
#ifndef API_CONVERT_CBOSTREAM_H
#define API_CONVERT_CBOSTREAM_H

#include "objects/strings/cbstreambuf.h"

#include <ostream>

class cbostream : public std::ostream {
public:
    // The function (not null) is called with data and each chunk.
    cbostream(TextCallbackFn function, void *data);
    ~cbostream() override;
    cbostream(const cbostream &) = delete;
    cbostream &operator=(const cbostream &) = delete;

private:
    cbstreambuf buffer_;
};

#endif
