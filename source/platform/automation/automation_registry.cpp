/*
 * Keeps the process-wide table of application models and running instances that CreateObject and
 * GetActiveObject use, and that detail::Unregister updates. Every name is lower-cased before it is
 * used as a key, so "excel.application" and "Excel.Application" reach the same entry. The table is
 * built on first use with the built-in models, and tests can add models or mark them not installed
 * afterwards.
 */
#include "automation_registry.hpp"

#include <map>
#include <set>
#include <string>

#include "automation_failure.hpp"
#include "kestrel/text.hpp"

namespace kestrel::automation {

namespace {

struct Registry {
  std::map<std::string, ApplicationFactory> models;  // keys lower-cased
  std::set<std::string> notInstalled;                // lower-cased
  std::map<std::string, std::shared_ptr<Application>> running;

  Registry() {
    for (const detail::InstalledModel& model : detail::BuiltInModels()) models[Lower(model.progId)] = model.factory;
  }
};

// A function-local static, so the built-in models are in place before the first call of any
// function here.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// "CREATEOBJECT" and "Excel.Application" give "CREATEOBJECT:Excel.Application"; the name keeps the
// caller's letter case.
std::string Operation(std::string_view call, std::string_view progId) {
  return std::string(call) + ":" + std::string(progId);
}

}  // namespace

Value GetActiveObject(std::string_view progId) {
  ClearLastFailure();
  Registry& registry = TheRegistry();
  const auto it = registry.running.find(Lower(progId));
  if (it == registry.running.end()) return Fail(kNotRunning, Operation("GETACTIVEOBJECT", progId));
  return Value(it->second);
}

Value CreateObject(std::string_view progId) {
  ClearLastFailure();
  Registry& registry = TheRegistry();
  const std::string key = Lower(progId);
  const auto model = registry.models.find(key);
  if (model == registry.models.end() || registry.notInstalled.count(key)) {
    return Fail(kNotInstalled, Operation("CREATEOBJECT", progId));
  }
  std::shared_ptr<Application> application = model->second();
  // try_emplace leaves an instance that is already registered under the name in place; the new
  // instance is still returned to the caller.
  registry.running.try_emplace(key, application);
  return Value(std::move(application));
}

void RegisterApplication(std::string_view progId, ApplicationFactory factory) {
  TheRegistry().models[Lower(progId)] = factory;
}

bool SetInstalled(std::string_view progId, bool installed) {
  std::set<std::string>& notInstalled = TheRegistry().notInstalled;
  const std::string key = Lower(progId);
  // True when the name is absent from the not-installed set, so the return value is the state
  // before this call.
  const bool was = notInstalled.count(key) == 0;
  if (installed) {
    notInstalled.erase(key);
  } else {
    notInstalled.insert(key);
  }
  return was;
}

namespace detail {

void Unregister(const Application& application) {
  auto& running = TheRegistry().running;
  const auto it = running.find(Lower(application.Instance()->progId));
  // The pointer comparison means that only the registered instance leaves the table; a second
  // instance of the same name that quits leaves the first one registered.
  if (it != running.end() && it->second.get() == &application) running.erase(it);
}

}  // namespace detail

}  // namespace kestrel::automation
