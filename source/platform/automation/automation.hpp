// The Automation stand-in: application models answering Automation calls by name, as a
// program drives a spreadsheet or word processor through Windows Automation.
//
// This header brings in the whole layer for its callers:
//   automation_failure.hpp  - failure codes, texts, the last failure, raising a failure
//   automation_object.hpp   - the base of every Automation object and application
//   automation_registry.hpp - attach (GetActiveObject) and start (CreateObject)
//   automation_call.hpp     - Invoke and Put, the calls of the layer
//
// An application model lives in a folder of its own (excel/, word/ ...): an Application
// subclass whose method table answers the application's members, the objects it hands out
// (AutomationObject subclasses sharing its InstanceState), and a function that starts an
// instance; applications.cpp installs it with one line, {"Name.Application", &Start}.
// Members check their arguments with the helpers of automation_object.hpp, raise their
// failures with Fail (automation_failure.hpp) and save files through saved_file.hpp.
#pragma once

#include "automation_call.hpp"
#include "automation_failure.hpp"
#include "automation_object.hpp"
#include "automation_registry.hpp"
