// Kestrel quick start: connect to a server, run a query, walk its rows, read columns by
// name. The server and account come from the environment variables KESTREL_HOST,
// KESTREL_PORT, KESTREL_USER and KESTREL_PASSWORD.
#include <kestrel/kestrel.hpp>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

// The environment variable `name`, or "" when it is not set.
std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int main() {
  using namespace kestrel;
  // A failure (no connection, a statement the server refuses) goes to the error handler;
  // the initial one throws it as a kestrel::Error.
  try {
    auto srv = TKestrelSrv::New(FromEnvironment("KESTREL_HOST"), FromEnvironment("KESTREL_USER"),
                                FromEnvironment("KESTREL_PASSWORD"), Val(FromEnvironment("KESTREL_PORT")));
    auto q = srv->Query(
        "SELECT character_set_name, maxlen FROM information_schema.character_sets "
        "WHERE character_set_name IN ('latin1', 'utf8mb4') ORDER BY character_set_name");
    while (!q->Eof()) {
      // Text columns come padded with blanks to the column's width (K_SETPADRIGHT).
      const std::string name = RTrim(q->FieldGet("character_set_name").AsText());
      const std::int64_t bytes = q->FieldGet("maxlen").AsNumber().AsInt();
      std::cout << name << ": up to " << bytes << " bytes a character\n";
      q->Skip();
    }
    q->End();
    srv->End();
    return 0;
  } catch (const Error& error) {
    std::cerr << "failed: " << error.what() << '\n';
    return 1;
  }
}
