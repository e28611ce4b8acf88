// Makes and prints a value with an installed Kestrel.
#include <kestrel/kestrel.hpp>

#include <iostream>

int main() {
  const kestrel::Value greeting("installed");
  if (greeting.kind() != kestrel::Kind::Text) return 1;
  std::cout << "kestrel consumer: " << greeting.AsText() << '\n';
  return 0;
}
