#pragma once

#include <cstdint>
#include <vector>

#include "ovFormatterElements.h"

// The page-level stages of the layout: line order, pictures under text,
// rows of lines side by side, repeated text, bands and text columns.
namespace orv {

// Rounded difference of Y, or of X on the same Y.
int64_t CompareLines(const TovFormatterTextLine& a, const TovFormatterTextLine& b);
// On the same baseline, or with overlapping bands (b's top lowered by the
// tolerance) and no horizontal overlap beyond 5 points.
bool IsSideBySide(const TovFormatterTextLine* a, const TovFormatterTextLine* b, double tolerance);
// Whether b repeats a (text drawn twice); marks the repeated runs Duplicate.
bool DuplicateLine(TovFormatterTextLine& a, TovFormatterTextLine& b);
// Removes runs that repeat another run at the same X.
void RemoveDuplicateRuns(TovFormatterTextLine& line);
// 2 when b is small and raised inside a's band, 1 for the reverse, else 0.
int SizeRelation(const TovFormatterTextLine& a, const TovFormatterTextLine& b);
// Moves every run of small into target at small's X.
void InsertSmallLine(TovFormatterTextLine& target, TovFormatterTextLine& small);
// The column of the list (ascending Left) that box falls into, or -1 (also
// for a box centred in the gap between two);
// beyond is set when the box lies right of the last column or there is none.
int FindColumn(const TovFormatterRect& box, const std::vector<TovFormatterRect>& columns, bool& beyond);

}  // namespace orv
