#pragma once

#include <vector>

#include "ovFormatterElements.h"

// A table's cells set closer together than the gap that separates text
// lines (a bold header row, auto-width columns) arrive joined into one line.
// Where rows already standing apart as cells share whitespace gutters, the
// lines of those rows and of the rows next to them that keep the gutters
// clear are cut at the gutters, one line a cell.
namespace orv {

// The lines in reading order (top to bottom, left to right); pieces follow
// the line they were cut from.
void SplitAtColumnGutters(TovFormatterPage& page, std::vector<TovFormatterTextLine*>& lines);

}  // namespace orv
