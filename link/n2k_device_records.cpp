/*
 * Writes and reads the three text slots of a configuration record by index 0 to 2; other indexes
 * change nothing and read empty. A write clears the whole slot and then copies at most
 * kConfigurationTextMax bytes; a read stops at the first zero or at the slot's end.
 */
#include "n2k_device_records.h"

#include <algorithm>
#include <cstring>

void SetConfigurationText(sConfigurationInformation& info, int index, std::string_view text)
{
    if (index < 0 || index > 2)
        return;
    char* slot = info.text[index];
    const std::size_t n = std::min(text.size(), kConfigurationTextMax);
    std::memset(slot, 0, kConfigurationTextSlot);
    if (n != 0)
        std::memcpy(slot, text.data(), n);
}

std::string_view ConfigurationText(const sConfigurationInformation& info, int index)
{
    if (index < 0 || index > 2)
        return {};
    const char* slot = info.text[index];
    return {slot, strnlen(slot, kConfigurationTextSlot)};
}
