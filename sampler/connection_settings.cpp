#include "connection_settings.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace sampler {
namespace {

// The variable `name`, or `fallback` when it is unset or empty.
std::string_view FromEnvironment(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string_view(value) : fallback;
}

// The port: the default text, or the number KESTREL_DEMO_PORT holds.
kestrel::Value PortSetting() {
  const std::string_view text = FromEnvironment("KESTREL_DEMO_PORT", "");
  if (text.empty()) return "3306";
  std::int64_t port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return text;
  return port;
}

}  // namespace

ConnectionSettings ReadConnectionSettings() {
  return ConnectionSettings{
      .host = FromEnvironment("KESTREL_DEMO_HOST", "127.0.0.1"),
      .user = FromEnvironment("KESTREL_DEMO_USER", "test_kestrel"),
      .password = FromEnvironment("KESTREL_DEMO_PASSWORD", "580297"),
      .port = PortSetting(),
      .flags = "0",
      .database = FromEnvironment("KESTREL_DEMO_DB", "kestrel_man"),
  };
}

}  // namespace sampler
