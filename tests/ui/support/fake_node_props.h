// A node property view as the data view sees it: a stand-in that counts among the views that show
// devices and follows the connection's shown device.
#pragma once

#include "ui/document/conn_doc.h"
#include "ui/document/conn_selection.h"
#include "ui/views/conn_view.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace datalist_test {

class FakeNodeProps final : public CConnView {
public:
    explicit FakeNodeProps(CNMEAConnDoc& document) : CConnView(ui::ViewKind::NodeProperties, document)
    {
        document.Selection().AddDeviceView();
        Listen(document.Selection().DeviceChanged, [this] {
            const CConnSelection::Device& device = GetDocument().Selection().Shown();
            address = device.shown ? std::optional<uint8_t>(device.address) : std::nullopt;
            if (device.shown)
                shown.push_back(device.address);
            return 0;
        });
    }
    ~FakeNodeProps() override { OnDetach(); }
    void OnDetach() override
    {
        if (std::exchange(m_counted, false))
            GetDocument().Selection().RemoveDeviceView();
    }

    // The device shown, and every change of it.
    std::optional<uint8_t> address;
    std::vector<uint8_t> shown;

private:
    bool m_counted = true;
};

}  // namespace datalist_test
