// ThreadLocale: makes a locale the calling thread's own (uselocale) for the length of a
// scope, and fails the test when the locale is missing (scripts/install-deps.sh makes the
// ones the tests use).
#pragma once

#include <gtest/gtest.h>
#include <locale.h>

namespace kestrel::testing {

class ThreadLocale {
 public:
  explicit ThreadLocale(const char* name) : locale_(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))) {
    if (!locale_) ADD_FAILURE() << "locale " << name << " is missing (scripts/install-deps.sh makes it)";
    if (locale_) previous_ = uselocale(locale_);
  }
  ~ThreadLocale() {
    if (!locale_) return;
    uselocale(previous_);
    freelocale(locale_);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

  // True when the locale exists and is in force.
  bool Made() const { return locale_ != static_cast<locale_t>(0); }

 private:
  locale_t locale_;
  locale_t previous_ = static_cast<locale_t>(0);
};

}  // namespace kestrel::testing
