// Bus-model records for the property view's tests: the worked example's node 35 (every NAME and
// product field set, installation description 1 and the manufacturer information present).
#pragma once

#include "link/model/n2k_device_records.h"

namespace ui_test {

inline sNodeInformation FullNodeRecord()
{
    sNodeInformation node{};
    node.nameValid = 1;
    node.name.uniqueNumber = 12345;
    node.name.manufacturerCode = 273;
    node.name.deviceInstanceLower = 1;
    node.name.deviceInstanceUpper = 1;
    node.name.deviceFunction = 130;
    node.name.deviceClass = 25;
    node.name.systemInstance = 0;
    node.name.industryGroup = 4;
    node.productValid = 1;
    node.product.nmea2000DatabaseVersion = 2100;
    node.product.productCode = 1234;
    node.product.certificationLevel = 1;
    node.product.loadEquivalency = 2;
    node.product.modelId = "Depth \xB0 Sounder";
    node.product.softwareVersionCode = "1.2.3";
    node.product.modelVersion = "Rev B";
    node.product.modelSerialCode = "SN-0042";
    node.configurationValid = 1;
    node.configuration.present[kInstallationDescription1] = 1;
    SetConfigurationText(node.configuration, kInstallationDescription1, "Engine room");
    node.configuration.present[kManufacturerInformation] = 1;
    SetConfigurationText(node.configuration, kManufacturerInformation, "Zelvane Marine");
    // A text whose flag is clear is not shown.
    SetConfigurationText(node.configuration, kInstallationDescription2, "stale");
    return node;
}

}  // namespace ui_test
