// Which Host and Origin headers may reach the server: its own address only.
#include "RequestGuard.hpp"

#include <gtest/gtest.h>

namespace {

struct Headers {
    const char* host;   // null: no header
    const char* origin; // null: no header
    bool passes;
};

class RequestGuard : public testing::TestWithParam<Headers> {};

TEST_P(RequestGuard, AdmitsOnlyTheServersOwnAddress) {
    const Headers& headers = GetParam();
    const std::string host = headers.host != nullptr ? headers.host : "";
    const std::string origin = headers.origin != nullptr ? headers.origin : "";
    const auto refusal = Server::RequestRefusal(headers.host != nullptr ? &host : nullptr,
                                                headers.origin != nullptr ? &origin : nullptr, 8123);
    EXPECT_EQ(!refusal.has_value(), headers.passes) << (refusal ? *refusal : "passed");
}

INSTANTIATE_TEST_SUITE_P(
    Headers, RequestGuard,
    testing::Values(Headers{"127.0.0.1:8123", nullptr, true}, Headers{"localhost:8123", nullptr, true},
                    Headers{"LocalHost:8123", "http://localhost:8123", true},
                    Headers{"127.0.0.1:8123", "http://127.0.0.1:8123", true},
                    // DNS rebinding: another name that resolves here
                    Headers{"attacker.example:8123", nullptr, false},
                    Headers{"127.0.0.1.attacker.example:8123", nullptr, false},
                    Headers{"127.0.0.1:9999", nullptr, false}, Headers{"127.0.0.1", nullptr, false},
                    Headers{nullptr, nullptr, false},
                    // a page elsewhere posting to the right address
                    Headers{"127.0.0.1:8123", "http://attacker.example", false},
                    Headers{"127.0.0.1:8123", "https://127.0.0.1:8123", false},
                    Headers{"127.0.0.1:8123", "http://127.0.0.1:8123.attacker.example", false},
                    Headers{"127.0.0.1:8123", "null", false}));

} // namespace
