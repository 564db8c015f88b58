// The device-class map that both NMEA 2000 name tables build from their rows: class code to the
// class name and the class's own map of function names.
#pragma once

#include "protocol/n2k_name_rows.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

using N2KFunctionMap = std::map<uint8_t, std::string>;

struct N2KClassEntry {
    std::string name;
    std::unique_ptr<N2KFunctionMap> functions;  // null for a class without functions
};

using N2KClassMap = std::map<uint8_t, N2KClassEntry>;

// Inserts each class in row order, with the functions that name it in row order; a class gets a
// function map only when it has functions. Insert-if-absent throughout: the first text of a code wins.
void FillClassMap(N2KClassMap& classes, std::span<const N2KClassRow_s> classRows,
                  std::span<const N2KFunctionRow_s> functionRows);

// Null when the class is absent, has no function map or does not hold the function.
const std::string* FindFunctionName(const N2KClassMap& classes, uint8_t deviceClass, uint8_t function);
