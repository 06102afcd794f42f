// The one seam through which the engine's own search jobs (SearchJob, the
// script runner) reach the exported search entry: a function that runs one
// public search-job record and gives its 16-bit result (0 found, -1 not).
// The engine interface installs its export; until it does (and in tests)
// the searcher runs the job itself.
//
// Not synchronised: installed at initialisation, read during jobs.
#ifndef SEARCH_SEARCHJOBRUNNER_H
#define SEARCH_SEARCHJOBRUNNER_H

#include <cstdint>

struct trvSearchJob;

using SearchJobRunner = int16_t (*)(trvSearchJob *job);

// Runs the job through the installed runner (Searcher::doSearchJob when
// none is installed).
int16_t runSearchJob(trvSearchJob *job);
// Installs a runner (null: the searcher again); gives the one it replaced.
SearchJobRunner setSearchJobRunner(SearchJobRunner runner);

#endif
