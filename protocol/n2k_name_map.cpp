/*
 * Builds a map from each device class code to its name and a map of its function names, then looks
 * up a function's name by class code and function code.
 */
#include "protocol/n2k_name_map.h"

void FillClassMap(N2KClassMap& classes, std::span<const N2KClassRow_s> classRows,
                  std::span<const N2KFunctionRow_s> functionRows)
{
    for (const N2KClassRow_s& row : classRows) {
        std::unique_ptr<N2KFunctionMap> functions;
        for (const N2KFunctionRow_s& f : functionRows) {
            if (f.deviceClass != row.code)
                continue;
            // A class with no function rows keeps a null function map; try_emplace keeps the first
            // row of a duplicate code.
            if (!functions)
                functions = std::make_unique<N2KFunctionMap>();
            functions->try_emplace(f.function, f.name);
        }
        classes.try_emplace(row.code, N2KClassEntry{row.name, std::move(functions)});
    }
}

const std::string* FindFunctionName(const N2KClassMap& classes, uint8_t deviceClass, uint8_t function)
{
    const auto cls = classes.find(deviceClass);
    // Null for an unknown class, a class without functions, or an unknown function.
    if (cls == classes.end() || !cls->second.functions)
        return nullptr;
    const auto fn = cls->second.functions->find(function);
    return fn == cls->second.functions->end() ? nullptr : &fn->second;
}
