#pragma once

#include <vector>

#include "ovFormatterElements.h"

// Writing a laid-out page through the writer interface; the element
// classes' Emit operations live with this unit.
namespace orv {

// Blank paragraphs (10-point "Times New Roman") whose exact line spacings
// add up to the height in points, appended to the list.
void AddBlankParagraphs(std::vector<TovFormatterParagraph*>& list, TovFormatterPage& page, double height);

}  // namespace orv
