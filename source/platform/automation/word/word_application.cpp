/*
 * Gives the word-processor application its members on top of the base application's, and keeps its
 * open documents in an OpenDocuments list. Documents and ActiveDocument hand out a new wrapper on
 * each call. Every wrapper holds the application through Self, and Quit closes all open documents
 * through OnQuit.
 */
#include "word_application.hpp"

#include <algorithm>

#include "automation_failure.hpp"
#include "word_objects.hpp"

namespace kestrel::automation::word {

namespace {

using App = WordApplication;

// Requires the application to be owned by a shared_ptr, as Start makes it; the cast holds because
// the object is a WordApplication.
std::shared_ptr<App> Self(App& app) { return std::static_pointer_cast<App>(app.shared_from_this()); }

Value ActiveDocument(App& app, const Args& args) {
  const std::string operation = OperationName(app, "ActiveDocument");
  if (!AtMostArguments(args, 0, operation)) return Value();
  if (app.Documents().empty()) return Fail(kException, operation, "no document is open");
  return Value(std::make_shared<WordDocument>(Self(app), app.Documents().back()));
}

}  // namespace

std::shared_ptr<Application> WordApplication::Start() { return std::make_shared<WordApplication>(); }

WordApplication::WordApplication() : Application(kProgId) {}

void WordApplication::OnQuit() { documents_.CloseAll(); }

const MethodTable& WordApplication::Methods() const {
  // Built once, on first use, on top of Application's table.
  static const MethodTable table = [](const MethodTable* base) {
    MethodTable t("Word.Application", base);
    AddLogicalProperty<App, &App::visible_>(t, "Visible");
    AddLogicalProperty<App, &App::displayAlerts_>(t, "DisplayAlerts");
    AddLogicalProperty<App, &App::screenUpdating_>(t, "ScreenUpdating");
    t.Add<App>("Documents", [](App& a, const Args&) { return Value(std::make_shared<WordDocuments>(Self(a))); });
    t.Add<App>("ActiveDocument", [](App& a, const Args& args) { return ActiveDocument(a, args); });
    return t;
  }(&Application::Methods());
  return table;
}

}  // namespace kestrel::automation::word
