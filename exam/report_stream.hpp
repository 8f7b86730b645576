// The stream the report is written to: the output writer every job uses,
// under the name the report's code has always given it.
#pragma once

#include "text/output_stream.hpp"

namespace plor {

using ReportStream = OutputStream;

}  // namespace plor
