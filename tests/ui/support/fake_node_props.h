// A node property view as the data view sees it: a stand-in that follows the connection's selection
// and answers for the Properties view when asked.
#pragma once

#include "ui/document/conn_doc.h"
#include "ui/document/conn_selection.h"
#include "ui/views/conn_view.h"
#include "ui/views/list_helpers.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace datalist_test {

// A node property view as the data view sees it: a follower of the connection's selection.
class FakeNodeProps final : public CConnView {
public:
    explicit FakeNodeProps(CNMEAConnDoc& document) : CConnView(ui::ViewKind::NodeProperties, document)
    {
        Listen(document.Selection().NodeShown, [this](uint8_t a) {
            address = a;
            shown.push_back(a);
            return 0;
        });
        Listen(document.Selection().Asked, [this](CConnSelection::Followers& answer) {
            answer.raiseNode = [this] { ui::BringToFront(this); };
            answer.nodeShown = address.has_value();
            answer.nodeAddress = address.value_or(254);
            return 0;
        });
    }
    std::optional<uint8_t> address;
    std::vector<uint8_t> shown;
};

}  // namespace datalist_test
