// Kestrel: a C++ client class library for MySQL and MariaDB servers.
//
// This header brings in everything a user of the library needs.
#pragma once

#include "kestrel/value.hpp"
#include "kestrel/cell.hpp"
#include "kestrel/object.hpp"
#include "kestrel/error.hpp"
#include "kestrel/text.hpp"
#include "kestrel/number_text.hpp"
#include "kestrel/date_format.hpp"
#include "kestrel/settings.hpp"
#include "kestrel/picture.hpp"
#include "kestrel/binding.hpp"
#include "kestrel/error_codes.hpp"
#include "kestrel/library_settings.hpp"
#include "kestrel/sql_values.hpp"
#include "kestrel/sql_builders.hpp"
#include "kestrel/server_registry.hpp"
#include "kestrel/host_commands.hpp"
#include "kestrel/command_wrappers.hpp"
#include "kestrel/tkestsrv.hpp"
#include "kestrel/tkestqry.hpp"
#include "kestrel/tkestrow.hpp"
#include "kestrel/tkestexp.hpp"
#include "kestrel/tkestexp_dbf.hpp"
#include "kestrel/dbf_table.hpp"
