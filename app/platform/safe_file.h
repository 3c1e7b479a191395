#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Whole-file operations for the document, each either done completely or reported by throwing
// std::runtime_error with the path and the system's reason.
namespace safe_file {

// The whole file, with spare capacity so a JSON parser can read past its end safely.
std::string readAll(const QString& path);

// Creates or truncates path, writes data, and flushes it to the disk before returning. On failure the
// partial file is removed. A failed flush is reported, never retried: after a failed fsync the kernel may
// already have dropped the unwritten pages, so a second fsync that succeeds would prove nothing.
void writeDurably(const QString& path, std::string_view data);

// Makes backup hold what path holds now, replacing an older backup (a hard link where the file system has
// them, so no bytes are copied; a copy otherwise).
void keepPreviousAs(const QString& path, const QString& backup);

// Renames from over to, atomically replacing it.
void replace(const QString& from, const QString& to);

// Flushes a folder's entries (a rename inside it) to the disk.
void syncFolder(const QString& dir);

// Where replaceDurably keeps the old text until the new one is in place ("<backup>.new"); a crash can leave it.
QString pendingBackupOf(const QString& backup);

// Replaces the file at path with data so that a crash or a power loss at any moment leaves either the old text or
// the new one, whole: data goes to "<path>.tmp" and reaches the disk, the old file is kept as backup when one is
// named (under pendingBackupOf(backup) until the .tmp file is renamed over path, then renamed to backup), and the
// renames reach the disk. On failure the .tmp file is removed
// and the error thrown; path then still holds the old text.
void replaceDurably(const QString& path, std::string_view data, const std::optional<QString>& backup = std::nullopt);

} // namespace safe_file
