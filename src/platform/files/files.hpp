// The file layer at a glance: what the rest of the system uses of it. Everything else in
// this folder, and all of sqlite/, is the layer's own inside.
#pragma once

// The outcome of one driver operation: the error numbers and texts the user is told.
#include "platform/os/file_error.hpp"

// What an access object needs of a driver, and the access and relation objects' bases:
// the open count, the lazy open, the open with recovery.
#include "platform/files/file_access_base.hpp"
#include "platform/files/file_driver.hpp"
#include "platform/files/relation_base.hpp"

// The drivers: the line-oriented text reader, and the keyed table with the layout of its
// records and keys.
#include "platform/files/keyed_table.hpp"
#include "platform/files/record_layout.hpp"
#include "platform/files/text_file.hpp"

// A view over a keyed table: its rows in one key's order, with a position of its own.
#include "platform/files/table_view.hpp"
