// Password literals masked in texts that go into error objects.
#include "server/secret_mask.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel::detail {
namespace {

// This test masks literals found by their keywords. Quoted passwords in either quote style become
// '***'. Unquoted ones are masked up to the next comma or blank and quoted. An unclosed literal is
// masked to the end, and a closing quote is added.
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
  // Each case's name is streamed, so a failure names its case.
  for (const Case& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.expected) << c.name;
}

// PasswordsIn returns the passwords as written, with escapes such as \' and '' not undone. An
// empty literal yields no entry, and text inside other literals is not taken.
TEST(MaskPasswords, FindsThePasswordsOfAStatement) {
  struct Case {
    const char* name;
    std::string sql;
    std::vector<std::string> passwords;
  };
  const std::vector<Case> cases = {
      {"unquoted", "CREATE USER 'zz'@'%' IDENTIFIED BY S3cretA", {"S3cretA"}},
      {"quoted, escapes as written", "CREATE USER u IDENTIFIED BY 'a\\'b''c' , v IDENTIFIED BY \"d\"",
       {"a\\'b''c", "d"}},
      {"hash and function", "IDENTIFIED BY PASSWORD '*AB12'; SET PASSWORD = PASSWORD(pw)", {"*AB12", "pw"}},
      {"unclosed", "IDENTIFIED BY 'half", {"half"}},
      {"empty left out", "IDENTIFIED BY '' ", {}},
      {"none", "SELECT 'IDENTIFIED' FROM t", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PasswordsIn(c.sql), c.passwords) << c.name;
}

// This test masks known passwords wherever they occur, not only after keywords.
TEST(MaskPasswords, MasksEveryOccurrenceOfAStatementsPassword) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> passwords;
    std::string expected;
  };
  const std::string longPassword(120, 'q');
  // "pw pw-2 xpw" becomes "*** *** x***" only if the longer pw-2 is replaced first. Otherwise it
  // would become "***-2". A prefix counts only when followed by "...", as in the 77-character cut.
  const std::vector<Case> cases = {
      {"quoted from the password on", "syntax to use near 'S3cretA' at line 1", {"S3cretA"},
       "syntax to use near '***' at line 1"},
      {"several times, longest first", "pw pw-2 xpw", {"pw", "pw-2"}, "*** *** x***"},
      {"cut short by the server", "near '" + longPassword.substr(0, 77) + "...' at line 1", {longPassword},
       "near '***...' at line 1"},
      {"with the literal rule too", "IDENTIFIED BY S3cretA, IDENTIFIED BY 'other'", {"S3cretA"},
       "IDENTIFIED BY '***', IDENTIFIED BY '***'"},
      {"prefix without a cut stays", "near 'S3cr' at line 1", {"S3cretA"}, "near 'S3cr' at line 1"},
      {"no passwords", "near 'x' at line 1", {}, "near 'x' at line 1"},
  };
  // The two-argument form also applies the keyword rule, which is why 'other' is masked in the
  // fourth case.
  for (const Case& c : cases) EXPECT_EQ(MaskPasswords(c.text, c.passwords), c.expected) << c.name;
}

}  // namespace
}  // namespace kestrel::detail
