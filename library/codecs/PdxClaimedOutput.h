#pragma once

#include <cstddef>
#include <string>

// Output of a decoder whose caller says how much it needs (the samples of a
// picture): one buffer of that size, not regrown and copied as output comes.
namespace orv::pdx {

// Room for claimed bytes at once. Pages are touched only as output is
// written, so a claim the data falls short of costs address space, not memory.
void ReserveClaimed(std::string& out, size_t claimed);
// Gives back a reservation the output fell far short of.
void TrimClaimed(std::string& out);

}  // namespace orv::pdx
