// What the two POSIX files of the platform share: the standard streams
// found closed at start, and the reading of names and links.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "app/platform.hpp"

namespace plor::posix {

/// Whether `stream` is a standard stream that was closed at start.
bool closedStandardStream(std::FILE* stream);
/// Whether `a` and `b` are one file, an overlay mount's too.
bool sameInode(const struct stat& a, const struct stat& b);
FileIdentity identityOf(const struct stat& info);
/// The folder a name is in ("." for a bare name), and its last part.
std::string folderOf(const std::string& name);
std::string leafOf(const std::string& name);
/// The name a link holds, made a path from where the link is; empty when
/// `path` is no link.
std::string linkTarget(const std::string& path);
/// Whether `name`, which opened `info`, is the null device put in place of
/// a standard stream closed at start (/dev/stderr with 2>&-).
bool isPlaceholder(const char* name, const struct stat& info);

}  // namespace plor::posix
