// Helpers of the tests of transactions, statement lists and lookups: InnoDB tables, what a
// server hands to the client library, and connections killed from outside.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server_test.hpp"
#include "server/statement_observer.hpp"

namespace kestrel::testing {

// Records every statement text the server objects hand to the client library while it lives.
class SentStatements {
 public:
  SentStatements() : observer_([this](std::string_view sql) { texts.emplace_back(sql); }) {}
  std::vector<std::string> texts;

 private:
  detail::ScopedStatementObserver observer_;
};

class TransactionTest : public ServerTest {
 protected:
  // Creates the InnoDB table `name` with one INT primary-key column `id`.
  void CreateTable(const std::string& name) const {
    Sql("CREATE TABLE " + name + " (id INT PRIMARY KEY) ENGINE=InnoDB");
  }

  // The ids in `table` as another connection sees them, one a line in id order.
  std::string IdsSeenFromOutside(const std::string& table) const {
    return Sql("SELECT id FROM " + table + " ORDER BY id");
  }

  // Kills the connection `id` as root and waits until the server has dropped it.
  void Kill(const std::string& id) const {
    SqlRoot("KILL " + id);
    ASSERT_TRUE(ServerDropped(id));
  }
};

}  // namespace kestrel::testing
