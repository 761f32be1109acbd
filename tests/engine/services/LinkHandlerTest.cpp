/*
 * Passes a table of addresses to LinkHandler and checks the answer, the log and the list of opened
 * links for each.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/services/LinkHandler.h"

namespace {

TEST(Services, LinkHandlerOpensOnlyWellFormedHttpsLinksAndLogsEveryRequest) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Refused are other schemes, a missing host, a host that starts with a dash, spaces, line
    // breaks and an upper-case scheme.
    const Case cases[] = {
        {"https://store.example/store/apps/details?id=com.Quorvelle.Tumblerun", true},
        {"http://store.example/", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///path", false},
        {"https://-oProxyCommand=x", false},
        {"https://a.example/ x", false},
        {"https://a.example/\n", false},
        {"javascript:alert(1)", false},
        {"HTTPS://a.example/", false},
    };
    for (const Case& c : cases) {
        // A new log and handler per case keep the counts to one request.
        Log log;
        LinkHandler links(log);  // no desktop opener: checked and logged only
        EXPECT_EQ(links.OpenURL(c.url), c.opened) << c.url;
        EXPECT_EQ(log.lines().size(), 1u) << c.url;
        EXPECT_EQ(links.opened().size(), c.opened ? 1u : 0u) << c.url;
    }
}

}  // namespace
