#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvtest {

// A valid calculator program, braces included, of at least bytes: body after
// a run of steps that leave the stack as it was, as long generated programs
// carry branches the inputs at hand never take.
std::string LongCalculatorProgram(size_t bytes, const std::string& body);

// A picture of three or four inks, side x side samples of 8 bits, every
// pixel's colour its own: the first ink runs across, the second down, the
// third along the diagonal, a fourth across twice as fast as it runs up.
std::string InkRamps(int side, int inks);
// Objects 5, a 288 x 288 InkRamps picture of inks inks into RGB, and 6, its
// calculator tint transform of program.
std::string InkRampsPicture(int inks, std::string_view program);
// A tint transform of three inks into RGB, each output 1 - ink squared: a
// curve a grid of converted points can only approach.
inline constexpr const char* kThreeInksSquared =
    "{ dup mul 1 exch sub 3 1 roll dup mul 1 exch sub 3 1 roll dup mul 1 exch sub 3 1 roll }";
// A tint transform of four inks A B C D into RGB, each output 1 less half of
// two inks (A and D, B and C, A and B): linear, so a grid of converted
// points gives its colours between the points exactly.
inline constexpr const char* kFourInksLinear =
    "{ 3 index 0.5 mul 1 index 0.5 mul add 1 exch sub 3 index 0.5 mul 3 index 0.5 mul add 1 exch sub "
    "5 index 0.5 mul 5 index 0.5 mul add 1 exch sub 7 3 roll pop pop pop pop }";
// Objects 5, a 288 x 288 picture of nine inks into RGB, and 6, its
// calculator tint transform of program. The picture holds four colours (a
// quarter each, close enough that a peer's blend at their edges stays
// within a few levels): the first three inks at 64 or 80, the others 128.
std::string NineInkQuartersPicture(std::string_view program);
// kThreeInksSquared over the first three of nine inks.
inline constexpr const char* kNineInksSquared =
    "{ pop pop pop pop pop pop "
    "dup mul 1 exch sub 3 1 roll dup mul 1 exch sub 3 1 roll dup mul 1 exch sub 3 1 roll }";
// The first three of nine inks into RGB, each output a steep ramp from 0 at
// 64 to 1 just short of 80 (a grid of three points an ink misreads it by
// half a channel).
inline constexpr const char* kNineInksSteep =
    "{ pop pop pop pop pop pop "
    "0.25 sub 16 mul dup 0 lt { pop 0 } if dup 1 gt { pop 1 } if 3 1 roll "
    "0.25 sub 16 mul dup 0 lt { pop 0 } if dup 1 gt { pop 1 } if 3 1 roll "
    "0.25 sub 16 mul dup 0 lt { pop 0 } if dup 1 gt { pop 1 } if 3 1 roll }";

}  // namespace orvtest
