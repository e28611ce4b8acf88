// Password literals masked in texts that go into error objects.
#include "secret_mask.hpp"

#include <gtest/gtest.h>

namespace kestrel::detail {
namespace {

TEST(MaskPasswords, ReplacesEveryPasswordLiteral) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"identified by", "CREATE USER 'u'@'%' IDENTIFIED BY 'p@ss'",
       "CREATE USER 'u'@'%' IDENTIFIED BY '***'"},
      {"any case and line breaks", "create user u identified\r\n\tby \"pw\" x",
       "create user u identified\r\n\tby '***' x"},
      {"escaped quotes inside", "IDENTIFIED BY 'a\\'b''c' REQUIRE NONE", "IDENTIFIED BY '***' REQUIRE NONE"},
      {"hash after PASSWORD", "IDENTIFIED BY PASSWORD '*ABCD'", "IDENTIFIED BY PASSWORD '***'"},
      {"password function", "SET PASSWORD = PASSWORD( 'secret' )", "SET PASSWORD = PASSWORD( '***' )"},
      {"identified by password function", "IDENTIFIED BY PASSWORD('s')", "IDENTIFIED BY PASSWORD('***')"},
      {"unquoted", "IDENTIFIED BY secret, x", "IDENTIFIED BY '***', x"},
      {"unclosed", "near 'IDENTIFIED BY 'secret", "near 'IDENTIFIED BY '***'"},
      {"two literals", "IDENTIFIED BY 'a'; IDENTIFIED BY 'b'", "IDENTIFIED BY '***'; IDENTIFIED BY '***'"},
      {"nothing to mask", "SELECT 'IDENTIFIED' FROM t", "SELECT 'IDENTIFIED' FROM t"},
      {"keyword at the end", "IDENTIFIED BY", "IDENTIFIED BY"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace kestrel::detail
