#include "state/ServerAddressRules.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    const char *address;
    bool carriesSecrets;
};

class SecureOrLoopback : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(SecureOrLoopback, AllowsPlainHttpOnlyToThisComputer)
{
    EXPECT_EQ(ServerAddressRules::isSecureOrLoopbackURL(QUrl(QString::fromUtf8(GetParam().address))),
              GetParam().carriesSecrets)
        << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(Addresses, SecureOrLoopback,
                         ::testing::Values(AddressCase{"https://llm.example.org/v1/", true},
                                           AddressCase{"HTTPS://llm.example.org", true},
                                           AddressCase{"https:///v1", false},
                                           AddressCase{"http://localhost:8080/v1", true},
                                           AddressCase{"http://localhost./v1", true},
                                           AddressCase{"http://models.localhost", true},
                                           AddressCase{"http://[::1]:11434", true},
                                           AddressCase{"http://127.1.2.3", true},
                                           AddressCase{"http://127.0.0.256", false},
                                           // The URL parser reads the short form as 127.0.0.1.
                                           AddressCase{"http://127.0.1", true},
                                           AddressCase{"http://10.0.0.1", false},
                                           AddressCase{"http://llm.example.org", false},
                                           AddressCase{"ftp://localhost", false},
                                           AddressCase{"localhost:8080", false}));

} // namespace
