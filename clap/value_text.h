// A parameter's value as CLAP shows it, and typed text read back: the VST 3
// controller's digits (data/value_text.h) for the same normalized value,
// then a space and the unit, in UTF-8; and a reader that takes a number
// with or without its unit and finds the value whose text is the one typed,
// so that text -> value -> text gives the same text again.
//
// Names: clap is what every CLAP plug-in of the library shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/parameters.h"

// The text of normalized value x of record k (its unit after a space).
// False, with an empty text where there is room, for a non-finite x or a
// text longer than capacity allows.
bool clapValueText(std::size_t k, double x, char* text, std::uint32_t capacity);

// Reads spaces, an optional sign, a number (digits, an optional '.' and
// digits), spaces, the unit in any letter case, spaces, and nothing else.
// The number is limited to the parameter's range and mapped to a normalized
// value; of the plain values within a few units in the last place of it,
// the nearest one whose text shows the typed digits (two decimals,
// truncated) is taken. False for
// anything else, with *x untouched.
bool clapTextValue(std::size_t k, const char* text, double* x);

// The record's unit in UTF-8 (ASCII here): "Hz", "%".
const char* clapUnitOf(std::size_t k);
// The record's name in UTF-8.
const char* clapNameOf(std::size_t k);
