#pragma once

// The whole data-access component for its callers: Connection, Recordset, Fields, Errors,
// Variant and ComError.
#include "dataaccess/com_error.h"
#include "dataaccess/connection.h"
#include "dataaccess/errors.h"
#include "dataaccess/fields.h"
#include "dataaccess/recordset.h"
#include "dataaccess/variant.h"
