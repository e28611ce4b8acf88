/*
 * Keeps one process-wide error handler, which starts as ThrowingErrorHandler, and passes each
 * raised Error to it. SetErrorHandler swaps the handler and returns the old one, and what() builds
 * the message text when it is asked for.
 */
#include "kestrel/error.hpp"

namespace kestrel {

namespace {
ErrorHandler& HandlerSlot() {
  // A function-local static, so it is set up on first use whatever the order of static
  // initialisation.
  static ErrorHandler handler = ThrowingErrorHandler;
  return handler;
}
}  // namespace

Error::Error(std::string subSystem_, int subCode_, std::string description_, std::string operation_)
    : subSystem(std::move(subSystem_)),
      subCode(subCode_),
      description(std::move(description_)),
      operation(std::move(operation_)) {}

const char* Error::what() const noexcept {
  try {
    // Rebuilt on every call, so the returned pointer stays valid only until the next what() call
    // on this error. For example, BASE and 1004 give "BASE/1004  Message not found" followed by
    // the operation.
    what_ = subSystem + "/" + std::to_string(subCode) + "  " + description;
    if (!operation.empty()) what_ += " " + operation;
  } catch (...) {
    // If building the text throws, such as on allocation failure, a fixed literal is returned so
    // the function keeps its noexcept promise.
    return "kestrel::Error";
  }
  return what_.c_str();
}

Value ThrowingErrorHandler(const Error& error) { throw error; }

ErrorHandler SetErrorHandler(ErrorHandler handler) {
  ErrorHandler previous = std::move(HandlerSlot());
  // An empty handler is replaced by the throwing one, so the slot never holds an empty function.
  HandlerSlot() = handler ? std::move(handler) : ErrorHandler(ThrowingErrorHandler);
  return previous;
}

const ErrorHandler& CurrentErrorHandler() { return HandlerSlot(); }

Value RaiseError(const Error& error) {
  // A copy, so a handler that installs another handler cannot destroy itself mid-call.
  ErrorHandler handler = HandlerSlot();
  return handler(error);
}

}  // namespace kestrel
