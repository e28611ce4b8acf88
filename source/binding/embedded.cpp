// The embedded server and the set-up of the client library, in the two flavours:
// MYSQLEMBEDDED, PrepareClientLibrary and NewNetworkClient.
//
// `kestrel` (Connector/C) has no embedded server: MYSQLEMBEDDED gives the empty handle, as
// for an embedded server that does not start.
//
// `kestrel_embedded` (libmariadbd) starts the embedded server once per process, at the
// first MYSQLEMBEDDED, and shuts it down only when the process exits: starting it again
// after mysql_library_end crashes, so a failed connect closes only its client object, and
// later calls reuse the running server (their options and groups are not looked at). The
// shutdown at exit stops the server's background threads before the library's own static
// data is destroyed under them.
#include <cstdlib>
#include <string>
#include <vector>

#include "arguments.hpp"
#include "handles.hpp"
#include "client_library.hpp"
#include "kestrel/binding.hpp"

#if KESTREL_EMBEDDED_SERVER

// Starts the embedded server of a client library that was set up without it
// (mysql_server_init with a negative count). libmariadbd exports it without declaring it:
// mysql_server_init calls it last, once, and skips it on every later call.
extern "C" int init_embedded_server(int argc, char** argv, char** groups);

namespace kestrel {
namespace binding {
namespace {

constexpr const char* kProgramName = "kestrel";

enum class LibraryState { Untouched, ClientOnly, ServerRunning, ServerFailed };
LibraryState libraryState = LibraryState::Untouched;

// A NULL-terminated list of C strings over texts it owns. The embedded server keeps
// pointers into its argument vector, so the lists of the one start live until the
// process ends.
class CStringList {
 public:
  void Add(std::string text) { texts_.push_back(std::move(text)); }
  // Adds every text element of `list` when it is an array; other elements are left out,
  // as the client library needs a text in every entry.
  void AddTexts(const Value& list) {
    if (!list.IsArray()) return;
    for (const Value& element : list.AsArray())
      if (element.IsText()) Add(element.AsText());
  }
  int Count() const { return static_cast<int>(texts_.size()); }
  // The list with its terminating NULL; nullptr when it holds no text.
  char** Pointers() {
    if (texts_.empty()) return nullptr;
    pointers_.clear();
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
    return pointers_.data();
  }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// True when `list` is an array with a text element that holds a NUL byte: the server
// would read it as a C string, so only its part before the NUL.
bool AnyTextHoldsNul(const Value& list) {
  if (!list.IsArray()) return false;
  for (const Value& element : list.AsArray()) {
    if (HoldsNul(element)) return true;
  }
  return false;
}

// Shuts the embedded server down; run at exit, once.
void StopEmbeddedServer() { mysql_server_end(); }

// Starts the embedded server with {program name, options...} and the option-file groups,
// unless an earlier call did. Returns true while the server runs.
bool StartEmbeddedServer(const Value& aOptions, const Value& aGroups) {
  if (libraryState == LibraryState::ServerRunning) return true;
  if (libraryState == LibraryState::ServerFailed || AnyTextHoldsNul(aOptions) || AnyTextHoldsNul(aGroups)) return false;
  static CStringList arguments;
  static CStringList groups;
  arguments.Add(kProgramName);
  arguments.AddTexts(aOptions);
  groups.AddTexts(aGroups);
  const int failed = libraryState == LibraryState::ClientOnly
      ? init_embedded_server(arguments.Count(), arguments.Pointers(), groups.Pointers())
      : mysql_server_init(arguments.Count(), arguments.Pointers(), groups.Pointers());
  libraryState = failed ? LibraryState::ServerFailed : LibraryState::ServerRunning;
  if (!failed) std::atexit(StopEmbeddedServer);
  return !failed;
}

}  // namespace

bool PrepareClientLibrary() {
  if (libraryState != LibraryState::Untouched) return true;
  // A negative argument count sets up the client side without the embedded server.
  if (mysql_server_init(-1, nullptr, nullptr) != 0) return false;
  libraryState = LibraryState::ClientOnly;
  return true;
}

MYSQL* NewNetworkClient() {
  if (!PrepareClientLibrary()) return nullptr;
  MYSQL* mysql = WithConnectTimeout(mysql_init(nullptr));
  if (mysql) mysql_options(mysql, MYSQL_OPT_USE_REMOTE_CONNECTION, nullptr);
  return mysql;
}

}  // namespace binding

Value MYSQLEMBEDDED(const Value& cDBName, const Value& aOptions, const Value& aGroups) {
  if (!binding::StartEmbeddedServer(aOptions, aGroups)) return Handle();
  if (binding::HoldsNul(cDBName)) return 0;
  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql) return Handle();
  mysql_options(mysql, MYSQL_OPT_USE_EMBEDDED_CONNECTION, nullptr);
  if (!mysql_real_connect(mysql, nullptr, nullptr, nullptr, binding::TextOrNone(cDBName), 0,
                          nullptr, 0)) {
    mysql_close(mysql);
    return 0;
  }
  return binding::returnConnection(mysql, true);
}

}  // namespace kestrel

#else  // Connector/C

namespace kestrel {

bool binding::PrepareClientLibrary() {
  static const bool prepared = mysql_library_init(0, nullptr, nullptr) == 0;
  return prepared;
}

MYSQL* binding::NewNetworkClient() {
  return PrepareClientLibrary() ? binding::WithConnectTimeout(mysql_init(nullptr)) : nullptr;
}

Value MYSQLEMBEDDED(const Value&, const Value&, const Value&) { return Handle(); }

}  // namespace kestrel

#endif
