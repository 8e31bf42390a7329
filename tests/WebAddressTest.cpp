// What is shown of a web address: never its user information, as written, however malformed,
// and never the values of the query parameters that sign or authorise a request.
#include "platform/WebAddress.h"

#include <string>

#include <gtest/gtest.h>

namespace kelvara::platform {
namespace {

TEST(WebAddressTest, SecretsAreMaskedAsWritten) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"https://user:secret@host/a.avi", "https://***@host/a.avi"},
        // A password holding a character that would end the authority, or an '@'.
        {"https://user:se/cret@host/a.avi", "https://***@host/a.avi"},
        {"https://user:se?cret@host/a.avi", "https://***@host/a.avi"},
        {"https://user:se#cret@host/a.avi", "https://***@host/a.avi"},
        {"http://user:p@ss@host:8080/a.avi", "http://***@host:8080/a.avi"},
        {"HTTP://user:pw@[::1]:80/a.avi", "HTTP://***@[::1]:80/a.avi"},
        {"http://token@host", "http://***@host"},
        // Malformed: no host, nothing after the '@'.
        {"http://user:pw@", "http://***@"},
        {"https://:@/a.avi", "https://***@/a.avi"},
        // An '@' in the path cannot be told from one in a password: it is masked through.
        {"https://host/by/me@example.org/a.avi", "https://***@example.org/a.avi"},
        // Nothing to mask.
        {"https://host:8443/a.avi", "https://host:8443/a.avi"},
        {"http://host/a.avi?start=10&keyframe=1&tokens=2", "http://host/a.avi?start=10&keyframe=1&tokens=2"},
        // Not a web address: a local path as given.
        {"/srv/user:pw@x/a.avi", "/srv/user:pw@x/a.avi"},
        {"ftp://user:pw@host/a.avi", "ftp://user:pw@host/a.avi"},
        // Pre-signed addresses keep their parameters' names, in any letter case.
        {"https://b.s3.example.com/a.avi?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=AKIA%2F20250101"
         "&X-Amz-Date=20250101T000000Z&X-Amz-Expires=900&X-Amz-Security-Token=IQo&X-Amz-Signature=9f2c",
         "https://b.s3.example.com/a.avi?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=***"
         "&X-Amz-Date=20250101T000000Z&X-Amz-Expires=900&X-Amz-Security-Token=***&X-Amz-Signature=***"},
        {"https://host/a.avi?x-amz-signature=1&SIG=2&Token=3&ACCESS_TOKEN=4&Key=5&Signature=6&Key-Pair-Id=K",
         "https://host/a.avi?x-amz-signature=***&SIG=***&Token=***&ACCESS_TOKEN=***&Key=***&Signature=***&Key-Pair-Id=K"},
        {"https://acct.blob.example.net/c/a.avi?sv=2022-11-02&sig=ab%2Bcd%3D&se=2025",
         "https://acct.blob.example.net/c/a.avi?sv=2022-11-02&sig=***&se=2025"},
        // A name written with escapes is the same name; a value may be empty; ';' also separates.
        {"https://host/a.avi?%74oken=t;key=&sig", "https://host/a.avi?%74oken=***;key=***&sig"},
        // Both at once, and a fragment, where some sign-in flows put the token.
        {"https://me:pw@host/a.avi?token=t#access_token=f&x=1", "https://***@host/a.avi?token=***#access_token=***&x=1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address);
        EXPECT_EQ(MaskCredentials(test.address), test.shown);
    }
}

}  // namespace
}  // namespace kelvara::platform
