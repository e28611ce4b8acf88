// Error: the error object, the process-wide error handler and protected sections.
//
// The library reports a failure by building an Error and handing it to the current error
// handler (`RaiseError`). A handler either returns a value, and the library goes on with
// its neutral result, or breaks out by throwing. The initial handler throws the Error
// itself as a C++ exception: a program that installs no handler learns of every failure
// that way. `Protect` runs work under a throwing handler and hands any error to a
// recovery part, restoring the previous handler in every case.
//
// There is one handler for the whole process; the library runs on one thread.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "kestrel/value.hpp"

namespace kestrel {

class Error : public std::exception {
 public:
  std::string subSystem;      // "TKESTREL", "MYSQL", "BASE", ...
  int genCode = 0;            // general code
  int subCode = 0;            // specific code
  int severity = 2;           // 2: error
  std::string description;
  std::string operation;
  bool canRetry = false;
  bool canDefault = false;
  bool canSubstitute = false;

  Error() = default;
  Error(std::string subSystem, int subCode, std::string description, std::string operation = {});

  // "SUBSYSTEM/subcode  description operation", for logs and exception messages.
  const char* what() const noexcept override;

 private:
  mutable std::string what_;
};

using ErrorHandler = std::function<Value(const Error&)>;

// Installs `handler` as the process-wide error handler and returns the previous one. An
// empty handler reinstates the initial, throwing handler.
ErrorHandler SetErrorHandler(ErrorHandler handler);

// The handler in force.
const ErrorHandler& CurrentErrorHandler();

// The initial handler: throws `error` as a C++ exception.
Value ThrowingErrorHandler(const Error& error);

// Hands `error` to the current handler and returns what the handler returns (a handler
// may also break out by throwing).
Value RaiseError(const Error& error);

// Restores the handler that was in force when it was made. For scoped handler changes.
class ErrorHandlerScope {
 public:
  explicit ErrorHandlerScope(ErrorHandler handler) : previous_(SetErrorHandler(std::move(handler))) {}
  ~ErrorHandlerScope() { SetErrorHandler(std::move(previous_)); }
  ErrorHandlerScope(const ErrorHandlerScope&) = delete;
  ErrorHandlerScope& operator=(const ErrorHandlerScope&) = delete;

 private:
  ErrorHandler previous_;
};

// A protected section: runs `work()` under a handler that breaks out at the first error,
// restores the previous handler, and then, when an error broke out, calls
// `recover(const Error&)`. Returns true when the work ran to its end, false when it was
// recovered. Exceptions other than Error pass through (the handler is restored first).
template <class Work, class Recover>
bool Protect(Work&& work, Recover&& recover) {
  Error caught;
  {
    ErrorHandlerScope scope(ThrowingErrorHandler);
    try {
      std::forward<Work>(work)();
      return true;
    } catch (const Error& error) {
      caught = error;
    }
  }
  std::forward<Recover>(recover)(caught);
  return false;
}

}  // namespace kestrel
