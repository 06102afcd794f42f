/*
 * Gives the merge writer its 65,536-byte IOFile buffer at construction.
 */
#include "index/trackwriter.h"

TrackWriter::TrackWriter() : IOFile(kBufferSize) {}

TrackWriter::~TrackWriter() = default;
