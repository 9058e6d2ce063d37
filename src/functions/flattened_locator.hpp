// Writing a stored-definition locator flattened into its holder's object:
// its "remote" tag and then its kind's fields, with no map of its own.
//
// The record writers write a flattened member through write_entries, found
// by argument-dependent lookup; the generic one serves records only, so the
// locator union, which task records hold flattened, brings its own here.
// Reading needs nothing extra: the locator's union reader takes its entries
// from the holder's unclaimed keys.
#pragma once

#include "lib/record/record.hpp"
#include "src/remote/remote_path.hpp"

namespace remote {

void write_entries(const RemotePath& path, record::Sink& s);

}  // namespace remote
