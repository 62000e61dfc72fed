// A parameter's value as CLAP shows it, and typed text read back: the VST 3
// controller's digits (data/value_text.h) for the same normalized value,
// then a space and the unit, in UTF-8; and a reader that takes a number
// with or without its unit and finds the value whose text is the one typed,
// so that text -> value -> text gives the same text again. A two-state
// parameter (the bypass switch) shows and reads "Off" and "On", as the
// VST 3 controller does. Every function takes the parameter by its position
// in a product's table.
//
// Names: clap is what every CLAP plug-in of the library shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/parameters.h"

// The text of normalized value x of the parameter at position p (its unit
// after a space). False, with an empty text where there is room, for a
// non-finite x or a text longer than capacity allows.
bool clapValueText(const ParameterTable& table, std::size_t p, double x, char* text, std::uint32_t capacity);

// Reads spaces, an optional sign, a number (digits, an optional '.' and
// digits), spaces, the unit in any letter case, spaces, and nothing else.
// The number is limited to the parameter's range and mapped to a normalized
// value; of the plain values within a few units in the last place of it,
// the nearest one whose text shows the typed digits (two decimals,
// truncated) is taken. A two-state parameter also reads "on" and "off" in
// any letter case. False for anything else, with *x untouched.
bool clapTextValue(const ParameterTable& table, std::size_t p, const char* text, double* x);

// The parameter's name in UTF-8, cut to fit `capacity` bytes with its
// terminator.
void clapNameOf(const ParameterTable& table, std::size_t p, char* name, std::size_t capacity);
