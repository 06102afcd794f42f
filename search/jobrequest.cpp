/*
 * Copies the request out of a job; a request2 that is empty but not null still wins.
 */
#include "search/jobrequest.h"

#include <cstring>

std::string jobRequestText(const trvSearchJob &job)
{
    if (job.request2 != nullptr)
        return std::string(job.request2, strnlen(job.request2, kJobRequestLimit));
    return std::string(job.request, strnlen(job.request, sizeof job.request));
}
