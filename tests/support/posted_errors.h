// The errors a connection's window reports, in the order they arrive.
#pragma once

#include "link/connection/connection.h"

#include <vector>

namespace testing_support {

class PostedErrors {
public:
    explicit PostedErrors(CConnection& connection) : m_event(connection.ErrorPosted) { m_event.Connect(&m_onError); }
    ~PostedErrors() { m_event.Disconnect(&m_onError); }
    PostedErrors(const PostedErrors&) = delete;
    PostedErrors& operator=(const PostedErrors&) = delete;

    std::vector<CError> list;

private:
    TEvent1<int, CError>& m_event;
    boost::function<int(CError)> m_onError = [this](CError error) {
        list.push_back(std::move(error));
        return 0;
    };
};

}  // namespace testing_support
