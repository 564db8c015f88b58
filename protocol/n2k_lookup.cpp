/*
 * Finds PGN definitions by binary search over rows that each cover a base PGN and a range after
 * it, and searches the repository mapping and enumeration tables linearly.
 */
#include "protocol/n2k_tables.h"

uint32_t PGNRangeSpan(uint8_t rangeType)
{
    if (rangeType >= 3)
        return 0;
    // The bits a mask clears relative to 0x03FFFF00 count the PGNs past the base that a row
    // covers; e.g. a mask of 0x03FF0000 gives 0xFF, so the row spans base to base + 255. Types 3
    // and above cover the base alone.
    return (PGNRangeMasks[rangeType] ^ 0x03FFFF00u) >> 8;
}

uint32_t FindPGNIndex(uint32_t pgn)
{
    const uint32_t count = PGNDefTableHeader.rowCount;
    const PGNDef_s* rows = PGNDefTableHeader.rows;
    uint32_t lo = 0;
    uint32_t hi = count;
    uint32_t mid = 0;
    while (lo != hi) {
        mid = (lo + hi) / 2;
        // The signed difference puts a PGN below the row's base on the negative side.
        const int32_t diff = static_cast<int32_t>(pgn - rows[mid].pgn);
        if (diff >= 0 && static_cast<uint32_t>(diff) <= PGNRangeSpan(rows[mid].rangeType))
            return mid;
        if (diff > 0) {
            // lo moves to mid rather than past it, so this break ends the search once the range
            // can no longer shrink.
            if (lo == mid)
                break;
            lo = mid;
        } else {
            if (hi == mid)
                break;
            hi = mid;
        }
    }
    // A miss sets the low eight bits; FindPGNDef keeps only those bits and treats an index at or
    // past rowCount as no definition.
    return mid | 0xFFu;
}

const PGNDef_s* FindPGNDef(uint32_t pgn)
{
    const uint32_t index = FindPGNIndex(pgn) & 0xFFu;
    if (index >= PGNDefTableHeader.rowCount)
        return nullptr;
    return &PGNDefTableHeader.rows[index];
}

const RepoMapping_s* GetRepositoryMapping(unsigned index)
{
    return index < kRepoMappingCount ? &RepoMappingTable[index] : nullptr;
}

int FindRepositoryMapping(uint32_t pgn, unsigned fieldIndex, int32_t& firstRow, int32_t& rowCount)
{
    rowCount = 0;
    for (uint32_t i = 0; i < kRepoMappingCount; ++i) {
        if (RepoMappingTable[i].pgn != pgn || RepoMappingTable[i].fieldIndex != fieldIndex)
            continue;
        // The row count is the run of adjacent matching rows from the first match; a miss returns
        // a negative code with firstRow -1.
        firstRow = static_cast<int32_t>(i);
        for (uint32_t j = i; j < kRepoMappingCount && RepoMappingTable[j].pgn == pgn &&
                             RepoMappingTable[j].fieldIndex == fieldIndex;
             ++j)
            ++rowCount;
        return 0;
    }
    firstRow = -1;
    return -1797;
}

const DDEnumValue_s* FindEnumValue(uint32_t ddNumber, int64_t value)
{
    // Only values 0 to 255 are searched, and the first matching row wins.
    if (value < 0 || value > 255)
        return nullptr;
    for (const DDEnumValue_s& row : DDEnumValueTable)
        if (row.ddNumber == ddNumber && row.value == value)
            return &row;
    return nullptr;
}
