/*
 * Gathers the job's hit positions and opens the input in the constructor, then lets the
 * highlighter make the copy in convert, provided that ok_ was set.
 */
#include "api/convert/htmltohtmlconverter.h"

#include "objects/messages/debuglog.h"

HtmlToHtmlConverter::HtmlToHtmlConverter(const trvFileConvertJob &job)
    : FileConverter(job), highlighter_(out(), job_.beforeHit, job_.afterHit, job_.header, job_.footer)
{
    // A position of zero or less ends the walk.
    for (int32_t position = hits_.getFirstForward(); position > 0;
         position = hits_.getNextForward())
        positions_.push_back(position);
    if (highlighter_.open(text(job_.inputFile)) != 0) {
        debugLog("HtmlToHtmlConverter: unable to open ", text(job_.inputFile));
        return;
    }
    highlighter_.setHits(positions_);
    ok_ = true;
}

int HtmlToHtmlConverter::convert()
{
    if (!ok_)
        return failUnreadable();
    highlighter_.run();
    return 0;
}
