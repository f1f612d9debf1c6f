/*
 * Pins the exact output of percent-encoding, form bodies and the URL helpers with literal
 * examples. Encoded text must also decode back to its input.
 */
#include "platform/net/url_encode.h"

#include <gtest/gtest.h>

namespace {
using namespace engine;

TEST(PercentEncode, KeepsUnreservedAndDollarAndEscapesTheRest) {
  // Escaping works on UTF-8 bytes, so the one letter ë becomes two escapes, %C3%AB.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"tok$a1.23", "tok$a1.23"},  // version tags reach the service as they always did
      {"a&b=c", "a%26b%3Dc"},
      {"x+y/z==", "x%2By%2Fz%3D%3D"},  // Base64 survives a form
      {"50% off", "50%25%20off"},
      {"Zoë", "Zo%C3%AB"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
    EXPECT_EQ(PercentDecode(PercentEncode(c.in)), c.in) << c.in;
  }
  // Decoding turns a plus into a space, while encoding writes a space as %20 and a real plus as
  // %2B.
  EXPECT_EQ(PercentDecode("a+b%2"), "a b%2");  // a broken escape stays as it is
}

TEST(FormBody, KeepsFieldOrder) {
  EXPECT_EQ(FormBody({{"name", "A B"}, {"email", "a@b"}, {"password", "p&=+"}}),
            "name=A%20B&email=a%40b&password=p%26%3D%2B");
}

TEST(UrlParts, OriginHostRebaseAndLoopback) {
  // The scheme is lowercased; the host keeps its case and the port stays.
  EXPECT_EQ(UrlOrigin("HTTPS://Example.org:8443/v1/login?token=x"), "https://Example.org:8443");
  EXPECT_EQ(UrlHost("http://user@[::1]:80/x"), "::1");
  EXPECT_EQ(UrlHost("no address"), "");
  // Only the origin is replaced: the new base keeps its own path, and its trailing slash is not
  // doubled.
  EXPECT_EQ(RebaseUrl("https://a.example/v1/login", "http://127.0.0.1:9/cs/"), "http://127.0.0.1:9/cs/v1/login");
  EXPECT_EQ(RebaseUrl("/v1/get", "http://h"), "http://h/v1/get");
  EXPECT_TRUE(IsLoopbackHost("LOCALHOST"));
  EXPECT_TRUE(IsLoopbackHost("127.8.0.1"));
  EXPECT_FALSE(IsLoopbackHost("127.example.org"));  // a name, not an address
  EXPECT_FALSE(IsLoopbackHost("10.0.0.1"));
}

}  // namespace
