#pragma once

#include <QString>

// What makes a downloaded file a program that this system can start.
namespace platform {

// The ending a program's file name needs to be started: ".exe" on Windows, nothing elsewhere.
QString programFileSuffix();

// Lets the file's owner, and nobody else, run it (a download is saved without that right). Windows runs any
// ".exe" it may read, so there this only says whether the file is there. False when the right cannot be given.
bool makeRunnableByOwner(const QString& file);

} // namespace platform
