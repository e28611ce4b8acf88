// sampler: the demo program of the library.
//
// It sets the process's date and table settings, connects to the server of its connection
// settings (connection_settings.hpp) inside a protected section, says "Conectado..." when
// the connection stands and ends silently when it does not, shows every row of
// "SELECT * FROM president" (its first six columns) in a box of its own, closes the
// connection and then shows an empty main window until the user closes it.
//
// Any error after the connection goes to the window kit's error handler: its dialog,
// "Error.log" in the working directory, exit status 1.
#include <algorithm>
#include <cstdint>

#include "connection_settings.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/error.hpp"
#include "kestrel/settings.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestsrv.hpp"
#include "errorsys.hpp"
#include "kit_settings.hpp"
#include "message_box.hpp"
#include "tfont.hpp"
#include "ticon.hpp"
#include "twindow.hpp"

namespace {

using namespace kestrel;
using namespace kestrel::gui;

constexpr std::int64_t kMaxColumnsShown = 6;

// The kit's objects that the program keeps for its whole run without using them again.
struct KitObjects {
  std::shared_ptr<TIcon> icon;
  std::shared_ptr<TFont> font;
  std::shared_ptr<TFont> boldFont;
};

void ApplyProcessSettings() {
  SetDateFormat(Century() ? "dd/mm/yyyy" : "dd/mm/yy");
  SetDeleted(true);
  SetExclusive(false);
  SetSoftSeek(true);
  SetWrap(true);
  SetEpoch(Today().Year() - 50);
}

void ApplyKitAndTableSettings() {
  SETMULTIPLE(true);
  SETHANDLECOUNT(100);
  SetDefaultDriver("DBFCDX");
}

KitObjects MakeKitObjects() {
  return KitObjects{
      .icon = TIcon::New("system"),
      .font = TFont::New("MS SANS SERIF", 0, 8),
      .boldFont = TFont::New("MS SANS SERIF", 0, 8, true),
  };
}

// Connects inside a protected section and says so; nullptr when anything in it failed.
std::shared_ptr<TKestrelSrv> Connect() {
  const sampler::ConnectionSettings settings = sampler::ReadConnectionSettings();
  std::shared_ptr<TKestrelSrv> server;
  const bool connected = Protect(
      [&] {
        server = TKestrelSrv::New(settings.host, settings.user, settings.password, settings.port,
                                  settings.flags, settings.database);
        MSGINFO("Conectado...");
      },
      [](const Error&) {});
  return connected ? server : nullptr;
}

// One box per row of the query with the values of its first columns.
void ShowRows(TKestrelQry& query) {
  const std::int64_t shown = std::min(query.FCount(), kMaxColumnsShown);
  while (!query.Eof()) {
    Array values;
    for (std::int64_t column = 1; column <= shown; ++column) values.Append(query.FieldGet(column));
    WQOUT(values);
    query.Skip();
  }
}

Value MAIN() {
  ApplyProcessSettings();
  ApplyKitAndTableSettings();
  const KitObjects kitObjects = MakeKitObjects();

  const std::shared_ptr<TKestrelSrv> server = Connect();
  if (!server) return Value();

  const std::shared_ptr<TKestrelQry> query = TKestrelQry::New("SELECT * FROM president", server);
  if (query) ShowRows(*query);
  server->End();  // ends the query too

  const std::shared_ptr<TWindow> window = TWindow::New();
  window->Activate();
  return Value();
}

}  // namespace

int main() {
  SetErrorHandler(ERRORSYS);
  MAIN();
  return 0;
}
