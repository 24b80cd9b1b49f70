// Everything the tests share, in namespace kestrun::test_support: a test includes this one file.
#pragma once

#include "tests/support/array_records.h"
#include "tests/support/format_records.h"
#include "tests/support/model_files.h"
#include "tests/support/process_run.h"
#include "tests/support/run_fixture.h"
#include "tests/support/scratch_run.h"
#include "tests/support/storage.h"
#include "tests/support/text.h"
