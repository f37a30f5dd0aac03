#pragma once
// Intensity histograms of a font range's glyph images, and the mode and
// percentile queries that place the range's colouring breakpoints.

#include <cstdint>

// Counts the intensities of the consecutive RLE images in [begin, end);
// false (logged) when an image is damaged or runs past end.
bool FntHistBuild(uint32_t hist[256], const uint8_t* begin, const uint8_t* end);
// The intensity in lo..hi with the largest count (ties: the lowest).
uint8_t FntHistMode(const uint32_t hist[256], uint8_t lo, uint8_t hi);
// The intensity in lo..hi below which percent of the counts in lo..hi lie.
uint8_t FntHistPercentile(const uint32_t hist[256], uint8_t lo, uint8_t hi, uint32_t percent);
