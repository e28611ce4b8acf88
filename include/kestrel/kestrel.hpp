// Kestrel: a C++ client class library for MySQL and MariaDB servers.
//
// This header brings in everything a user of the library needs.
#pragma once

#include "kestrel/value.hpp"
#include "kestrel/object.hpp"
#include "kestrel/error.hpp"
#include "kestrel/text.hpp"
#include "kestrel/binding.hpp"
