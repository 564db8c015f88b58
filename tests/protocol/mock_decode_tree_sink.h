// A tree sink that records what the writer does to the tree.
#pragma once

#include "protocol/decode_tree_writer.h"

#include <gmock/gmock.h>

class MockDecodeTreeSink : public IDecodeTreeSink {
public:
    MOCK_METHOD(void, DeleteAllItems, (), (override));
    MOCK_METHOD(void, InsertRootItem, (std::string_view), (override));
    MOCK_METHOD(void, InsertChildOfRoot, (std::string_view), (override));
    MOCK_METHOD(void, SetItemText, (size_t, std::string_view), (override));
    MOCK_METHOD(void, DeleteItemsFrom, (size_t), (override));
};
