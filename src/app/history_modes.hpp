#pragma once
// The recorded history's options of the program: --record and --export with its companions,
// answered without a window (see main.cpp's table of headless options).
#include <gio/gio.h>

namespace qv::app {

int run_record_option(GVariantDict* options);
int run_export_option(GVariantDict* options);
// --from, --to, --format, --series and --processes without --export.
int refuse_export_option_alone(GVariantDict* options);

}  // namespace qv::app
