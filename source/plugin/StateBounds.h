#pragma once

#include <cstddef>

// What a state's XML text may hold before the XML reader sees it. The reader
// goes one call deeper for every nested element, expands entities that a
// DOCTYPE declares and reads character references into an int that can
// overflow, so a damaged or hostile song could overflow the stack, keep a
// host busy for minutes or reach undefined behaviour. A saved song is a
// parameter tree: elements with quoted attributes, no text, no declaration,
// three levels deep.
namespace stateBounds
{
constexpr std::size_t maxBytes = 1 << 20;
constexpr int maxDepth = 16;         // the root is level 1
constexpr int maxAttributes = 64;    // on one element
constexpr std::size_t maxNameBytes = 64; // of an element or an attribute
} // namespace stateBounds

// Empty when `text` is a tree of that form within those bounds: an optional
// "<?xml ... ?>" header, then one element whose names are ASCII, whose
// attributes are quoted and hold no '<' and only the five named entities or
// character references of at most seven decimal or six hexadecimal digits,
// with nothing but white space between elements. Otherwise a short reason.
// Reads each byte once; never recurses. The bound is on nesting, not on how
// many elements lie side by side, so a song holding parameters this build
// does not know still loads.
const char* stateTextProblem (const char* text, std::size_t length);
