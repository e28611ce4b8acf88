// Automation applications: the models installed in the process, the table of running
// instances, attach and start.
//
// An application model is installed under its name ("Excel.Application") by one line of
// the table in applications.cpp: the name and a function that starts a new instance of
// the model. `CreateObject` starts one; the new instance joins the running table under its
// name when no instance runs under that name yet, and leaves it when it quits.
// `GetActiveObject` attaches to the instance registered under the name. Names are compared
// without regard to letter case.
//
// For tests, `SetInstalled(name, false)` makes a model count as not installed: starting it
// then fails (instances already running keep running), and `RegisterApplication` installs
// a model of a test's own.
//
// Failures are raised as every Automation failure is (automation_failure.hpp).
// Process-wide state; not thread-safe.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "automation_object.hpp"
#include "kestrel/value.hpp"

namespace kestrel::automation {

// Starts a new instance of a model; called by CreateObject.
using ApplicationFactory = std::shared_ptr<Application> (*)();

// The running instance registered under `progId` (an Application object). None running:
// fails with 0x800401E3 and returns what the handler returns (nil when it returns).
Value GetActiveObject(std::string_view progId);

// A new instance of the model installed under `progId` (an Application object), which
// becomes the registered instance when none runs under that name. No model of that name,
// or one marked not installed: fails with 0x800401F3 and returns what the handler returns.
Value CreateObject(std::string_view progId);

// Installs (or replaces) the model `progId`, for a test's own models. The models of
// applications.cpp are installed from the start.
void RegisterApplication(std::string_view progId, ApplicationFactory factory);

// Marks the model `progId` as installed or not installed (every model starts installed).
// Returns whether it was installed.
bool SetInstalled(std::string_view progId, bool installed);

namespace detail {
// The models of applications.cpp, one line each.
struct InstalledModel {
  std::string_view progId;
  ApplicationFactory factory;
};
std::span<const InstalledModel> BuiltInModels();

// Removes `application` from the running table when it is the instance registered under
// its name; called by Application::Quit.
void Unregister(const Application& application);
}  // namespace detail

}  // namespace kestrel::automation
