#pragma once

#include <string_view>
#include <vector>

#include "ovFormatterElements.h"

// Tables: whether a band's text columns are the columns of a table, and
// building, laying out and writing that table.
namespace orv {

bool IsTableLike(const TovFormatterHSection& band);
// The next line was drawn right after the first: it goes on with its text.
bool DrawnNext(const TovFormatterTextLine& first, const TovFormatterTextLine& next);
// The line goes on with the text of the line above, on the next line down
// at the pitch of a paragraph's lines: a cell's text wrapped onto it.
bool WrapsOnto(const TovFormatterTextLine& above, const TovFormatterTextLine& line);
// Groups of spaces in the text; 0 for blank text.
int CountSpaceGroups(std::string_view text);
// The row of the list (kept in vertical order) that the box belongs to,
// inserting a new row when none does; added tells which happened.
int InsertRowRect(std::vector<TovFormatterRect>& rows, const TovFormatterRect& box, bool& added);
// Turns the band's columns into its single item, a table (none when no
// line has text).
void BuildTable(TovFormatterHSection& band);

}  // namespace orv
