// TKestrelToWord: creation with attach or start, and the messages it answers.
#include "kestrel/tkestexp_word.hpp"

#include "automation.hpp"
#include "export/tkestexp_automation.hpp"
#include "kestrel/error_codes.hpp"
#include "word/word_application.hpp"

namespace kestrel {

std::shared_ptr<TKestrelToWord> TKestrelToWord::New(const std::shared_ptr<TKestrelExport>& oMain) {
  std::shared_ptr<TKestrelToWord> exporter(new TKestrelToWord());
  exporter->oMain = oMain;
  // The header flag is set on the facade, not on this exporter.
  if (oMain) oMain->lAddHeader = true;
  exporter->lOpened = false;
  exporter->nRow = 1;
  // attached, kept in lOpened, later chooses between closing only the document and quitting the
  // word processor.
  const detail::AutomationApplication application = detail::AttachOrStart(automation::word::kProgId);
  exporter->oWord = application.object;
  exporter->lOpened = application.attached;
  // A nil application object is reported with the automation layer's last failure text.
  if (exporter->oWord.IsNil()) exporter->Report(kErrWordStart, automation::LastFailure());
  return exporter;
}

const MethodTable& TKestrelToWord::Methods() const {
  static const MethodTable table = [](const MethodTable* base) {
    using E = TKestrelToWord;
    MethodTable t("TKestrelToWord", base);
    t.Member<&E::lOpened>("lOpened");
    t.Member<&E::oWord>("oWord");
    t.Member<&E::nRow>("nRow");
    t.Method<&E::Export>("Export");
    return t;
  }(&TKestrelExport::Methods());
  return table;
}

}  // namespace kestrel
