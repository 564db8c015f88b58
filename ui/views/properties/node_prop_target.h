// What other views ask of the node property view: which node it is showing, and to show another.
// The data view and the network view find the view of kind NodeProperties and use it through this,
// doing without it while the document has none.
#pragma once

#include <cstdint>

class INodePropTarget {
public:
    // Whether a node is shown (m_nodeShown), and its address (m_nodeAddress).
    virtual bool NodeShown() const = 0;
    virtual uint8_t NodeAddress() const = 0;
    virtual void ShowNode(uint8_t address) = 0;

protected:
    ~INodePropTarget() = default;
};
